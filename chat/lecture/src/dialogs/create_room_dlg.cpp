/*
 * Collects the settings of a new room and passes them as one RoomEditRecord to a target window.
 * SetData has to come before Open, because OnInitDialog copies the parent's name into its field
 * while the window is being made. OnOK checks the entries, sends the record, empties the fields
 * and closes; a refused entry leaves the dialog open with the focus on the field concerned.
 */
#include "dialogs/create_room_dlg.h"

#include <utility>

#include "dialogs/room_dialog_ids.h"
#include "dialogs/room_dialog_parts.h"
#include "dialogs/room_numbers.h"
#include "model/lecture_records.h"

using namespace Qt::StringLiterals;
using namespace lecture;

CCreateRoomDlg::CCreateRoomDlg(ServiceSource services)
    : CCommonDlg(kTemplateCreateRoom, nullptr), m_services(std::move(services)) {
  m_templateSize = {386, 222};
}

CCreateRoomDlg::~CCreateRoomDlg() {
  if (m_hWnd) DestroyWindow();
}

void CCreateRoomDlg::SetData(DWORD groupId, DWORD parentRoomId, const QString& parentName, HWND target) {
  m_groupId = groupId;
  m_parentRoomId = parentRoomId;
  m_parentNameText = parentName;
  m_target = target;
}

void CCreateRoomDlg::Open() {
  // A window that is still open is reused with its entries and only brought to the front.
  if (!m_hWnd && !Create(kTemplateCreateRoom, nullptr)) return;
  ShowWindow(SW_SHOW);
  (void)SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  (void)SetFocus();
}

BOOL CCreateRoomDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"创建子群"_s, FALSE);
  // The final size must stand before centring and before MakeOkCancel, which places the buttons
  // from the client area.
  MoveWindow(0, 0, 386, 222);
  CenterWindow();

  const QString labels[5] = {u"上级子群:"_s, u"子群名称:"_s, u"子群密码:"_s, u"麦序时间(分钟):"_s, u"最大人数:"_s};
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  CFlatEdit* edits[5] = {&m_parentName, &m_name, &m_password, &m_micOrderTime, &m_maxUsers};
  const int ids[5] = {kIdParentName, kIdNewRoomName, kIdNewRoomPassword, kIdMicOrderTime, kIdMaxUserCount};
  for (int i = 0; i < 5; ++i) {
    // Rows are 28 pixels apart: the first edit starts at 40, the fifth at 152 and ends at 174.
    const int top = 40 + 28 * i;
    MakeLabel(m_labels[i], labels[i], CRect(20, top + 3, 125, top + 21), this);
    const DWORD style = edit | (edits[i] == &m_password ? ES_PASSWORD : 0);
    (void)edits[i]->Create(style, CRect(130, top, 360, top + 22), this, UINT(ids[i]));
  }
  m_parentName.SetWindowText(m_parentNameText);
  m_name.SetLimitText(kRoomNameLimit);
  m_password.SetLimitText(kPasswordLimit);
  m_micOrderTime.SetLimitText(kMicOrderTimeLimit);
  m_micOrderTime.SetWindowText(u"1"_s);
  MakeOkCancel(*this, m_ok, m_cancel);
  return TRUE;
}

void CCreateRoomDlg::OnOK() {
  // Trimming makes a name of blanks count as empty.
  const QString name = m_name.GetWindowText().trimmed();
  if (name.isEmpty()) {
    ShowPrompt(m_services, u"群名称不能为空!"_s);
    (void)m_name.SetFocus();
    return;
  }
  const QString micOrderTime = m_micOrderTime.GetWindowText().trimmed();
  if (micOrderTime.isEmpty()) {
    ShowPrompt(m_services, u"麦序时间不能为空"_s);
    (void)m_micOrderTime.SetFocus();
    return;
  }
  RoomEditRecord record;
  // The group's number goes in here, whereas CRoomInfoDlg puts the room's own number into the same
  // field.
  record.id = m_groupId;
  record.parentRoomId = m_parentRoomId;
  record.strRoomName = name;
  record.strPassWord = m_password.GetWindowText();
  record.strRoomBoard = u"新增子群"_s;
  record.wMicOrderTime = WORD(TextToNumber(micOrderTime));
  record.wRoomMaxUserCount = WORD(TextToNumber(m_maxUsers.GetWindowText()));
  // The record is a local variable, so it has to be sent, not posted: the receiver must be done
  // with it on return.
  if (m_target) (void)::SendMessage(m_target, kMsgCreateRoom, reinterpret_cast<WPARAM>(&record), 0);
  for (CFlatEdit* edit : {&m_name, &m_password, &m_micOrderTime, &m_maxUsers}) edit->SetWindowText(QString());
  CloseDialog();
}

BOOL CCreateRoomDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(DWORD(wParam)) == kIdMicOrderTime && HIWORD(DWORD(wParam)) == EN_CHANGE) {
    KeepLeadingDigits(m_micOrderTime);
    return TRUE;
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}
