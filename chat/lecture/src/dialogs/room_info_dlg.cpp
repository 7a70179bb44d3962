/*
 * Shows one room's settings in edit fields and reads them back into a RoomEditRecord. SetRoomData
 * only stores values; OnInitDialog copies them into the controls, so it has to run before the
 * window is made. ReadRecord takes the current field texts and therefore needs the window to
 * exist.
 */
#include "dialogs/room_info_dlg.h"

#include "dialogs/room_dialog_ids.h"
#include "dialogs/room_dialog_parts.h"
#include "dialogs/room_numbers.h"
#include "model/lecture_records.h"

using namespace Qt::StringLiterals;
using namespace lecture;

CRoomInfoDlg::CRoomInfoDlg() : CSAPrefsSubDlg(kTemplateRoomInfo, nullptr) { m_templateSize = {279, 228}; }

CRoomInfoDlg::~CRoomInfoDlg() {
  if (m_hWnd) DestroyWindow();
}

void CRoomInfoDlg::SetRoomData(const QString& name, const QString& password, WORD micOrderTime, WORD maxUsers,
                               DWORD roomId, bool editable) {
  m_roomName = name;
  m_roomPassword = password;
  m_micOrderTimeValue = micOrderTime;
  m_maxUsersValue = maxUsers;
  m_roomId = roomId;
  m_editable = editable;
}

BOOL CRoomInfoDlg::OnInitDialog() {
  CSAPrefsSubDlg::OnInitDialog();
  const QString labels[5] = {u"子群名称:"_s, u"子群密码:"_s, u"麦序时间(分钟):"_s, u"最大人数:"_s, u"发言间隔(秒):"_s};
  CFlatEdit* edits[5] = {&m_name, &m_password, &m_micOrderTime, &m_maxUsers, &m_chatInterval};
  const int ids[5] = {kIdRoomName, kIdRoomPassword, kIdMicOrderTime, kIdRoomMaxUsers, kIdChatInterval};
  for (int i = 0; i < 5; ++i) {
    // The fifth row starts at 127 and its edit ends at 149, above the button at 160.
    const int top = 15 + 28 * i;
    MakeLabel(m_labels[i], labels[i], CRect(10, top + 3, 115, top + 21), this);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (i == 1 ? ES_PASSWORD : 0);
    (void)edits[i]->Create(style, CRect(120, top, 270, top + 22), this, UINT(ids[i]));
  }
  (void)m_button.Create(u"高级设置"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(120, 160, 200, 184), this,
                        UINT(kIdRoomPageButton));
  EditLimitText(kIdRoomName, kRoomNameLimit);
  EditLimitText(kIdRoomPassword, kPasswordLimit);
  EditLimitText(kIdMicOrderTime, kMicOrderTimeLimit);
  m_name.SetWindowText(m_roomName);
  // The field gets a fixed mask in place of the real password, and stays empty for a room without
  // one.
  m_password.SetWindowText(m_roomPassword.isEmpty() ? QString() : kPasswordMask);
  m_micOrderTime.SetWindowText(QString::number(m_micOrderTimeValue));
  m_maxUsers.SetWindowText(QString::number(m_maxUsersValue));
  // CFoldManageInfo::ShowPage disables the page as a whole as well; both follow the same editable
  // flag.
  if (!m_editable) {
    for (int id : {kIdRoomName, kIdRoomPassword, kIdMicOrderTime, kIdRoomMaxUsers, kIdChatInterval, kIdRoomPageButton})
      EnableDlgItem(UINT(id), FALSE);
  }
  // The group's main room keeps its name.
  if (m_roomId == 0) EnableDlgItem(kIdRoomName, FALSE);
  return TRUE;
}

WORD CRoomInfoDlg::ReadRecord(RoomEditRecord& record) {
  record.id = m_roomId;
  record.strRoomName = m_name.GetWindowText();
  const QString password = m_password.GetWindowText();
  // An untouched mask means the stored password is kept. An emptied field differs from the mask
  // and yields an empty password.
  record.strPassWord = password == kPasswordMask ? m_roomPassword : password;
  // The page has no field for the board text, so the record carries it empty.
  record.strRoomBoard.clear();
  record.wMicOrderTime = WORD(TextToNumber(m_micOrderTime.GetWindowText()));
  record.wRoomMaxUserCount = WORD(TextToNumber(m_maxUsers.GetWindowText()));
  // The chat interval is returned apart from the record; CFoldManageInfo::OnOK passes it on as
  // lParam.
  return WORD(TextToNumber(m_chatInterval.GetWindowText()));
}

BOOL CRoomInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(DWORD(wParam)) == kIdMicOrderTime && HIWORD(DWORD(wParam)) == EN_CHANGE) {
    KeepLeadingDigits(m_micOrderTime);
    return TRUE;
  }
  return CSAPrefsSubDlg::OnCommand(wParam, lParam);
}
