/*
 * Builds and runs a folder dialog for one contact, from filling its controls to sending the move
 * and the remark. ShowFor stores the prompt and the Uin, and OnInitDialog reads them while it
 * builds the controls. Confirm then drives the rest: the move is requested first, then the remark
 * is uploaded, the window is destroyed and the chat is opened. The reply to the move comes through
 * m_moveSink, whose handler can also close the window. The object outlives its window, so members
 * stay usable after DestroyWindow.
 */
#include "addbuddy/add_to_group_dlg.h"

#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "port/ui/combo_box.h"
#include "port/ui/window_front.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

CAddToGroup::CAddToGroup(AddBuddyEnvironment environment, NewFolderRunner newFolder)
    : CCommonDlg(kAddToGroupTemplate, nullptr), m_env(std::move(environment)), m_newFolder(std::move(newFolder)) {
  m_templateSize = {330, 200};
}

CAddToGroup::~CAddToGroup() {
  // The sink's handler holds `this`, so it is cut off before the object goes; a reply arriving
  // later would otherwise call into a destroyed dialog.
  if (m_moveSink) m_moveSink->Detach();
  // The window goes here, while the child controls still exist as members; the base destructor
  // runs only after they are gone.
  if (m_hWnd) DestroyWindow();
}

BOOL CAddToGroup::ShowFor(const QString& prompt, DWORD uin) {
  // Both values must be set before Create, because OnInitDialog shows the prompt and looks up the
  // remark by the Uin.
  m_prompt = prompt;
  m_uin = uin;
  if (!Create(kAddToGroupTemplate, nullptr)) return FALSE;
  (void)ShowWindow(SW_SHOW);
  port::ui::BringToFront(*this);
  return TRUE;
}

BOOL CAddToGroup::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_promptLine.Create(m_prompt, child, CRect(20, 44, 310, 80), this, kIdAddToGroupPrompt);
  (void)m_folders.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(20, 88, 200, 112), this, kIdAddToGroupFolders);
  (void)m_newFolderButton.Create(u"新建分组"_s, child | WS_TABSTOP, CRect(206, 88, 280, 112), this,
                                 kIdAddToGroupNewFolder);
  (void)m_remark.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(20, 122, 200, 144), this, kIdAddToGroupRemark);
  // Needs the combo box created above; it also records the folder id behind each item, which
  // MoveToFolder later reads by the selected index.
  m_folderChoice.Fill(m_env.lookUp, m_folders);

  CRect client;
  GetClientRect(&client);
  (void)m_okAndChat.Create(u"发送消息"_s, child | WS_TABSTOP, RowButtonPlace(client), this, kIdAddToGroupOkAndChat);
  (void)m_ok.Create(u"确定"_s, child | WS_TABSTOP, RowButtonPlace(client, 1), this, kIdAddToGroupOk);
  SetWindowText(u"添加好友"_s);
  SetCaption(u"添加好友"_s, FALSE);
  m_newFolderButton.SetInSideDefaultBitmaps();
  m_ok.SetDefaultBitmaps();
  m_okAndChat.SetDefaultBitmaps();

  // Starts the edit with the stored remark, so pressing OK without typing sends the same text
  // back. Without the service or a record the edit stays empty.
  if (const auto remarks = FindService<IContactRemarkMgr>(m_env.lookUp)) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(remarks->GetRemarkInfo(m_uin, record.Put())) && record)
      m_remark.SetWindowText(ReadStr(record.get(), u"strRemark"));
  }
  return TRUE;
}

BOOL CAddToGroup::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Tested before the clicks because opening the list sends a different notification code. The
  // refill puts the selection back on item 0.
  if (m_folderChoice.RefillOnDropDown(wParam, kIdAddToGroupFolders, m_env.lookUp, m_folders)) return TRUE;
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdAddToGroupOk:
        Confirm(false);
        return TRUE;
      case kIdAddToGroupOkAndChat:
        Confirm(true);
        return TRUE;
      case kIdAddToGroupNewFolder:
        m_folderChoice.AddFolder(m_newFolder, *this, m_env.lookUp, m_folders);
        return TRUE;
      default:
        break;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

// True means only that the request was accepted; the outcome reaches the sink later, and its code
// is ignored there.
bool CAddToGroup::MoveToFolder() {
  const auto presentation = FindService<IIMContactPresentationMgr>(m_env.lookUp);
  if (!presentation) return false;
  // After a new attempt, a reply to the earlier request must no longer act on the dialog.
  if (m_moveSink) m_moveSink->Detach();
  // Any reply ends the dialog.
  m_moveSink = ReplySink::Make([this](LONG, IBaseData*) {
    m_moveSink->Detach();
    // Confirm destroys the window as soon as the request is accepted, so there may be none left
    // when the reply comes.
    if (m_hWnd) DestroyWindow();
  });
  const DWORD folder = m_folderChoice.FolderOf(m_folders.GetCurSel());
  if (SUCCEEDED(presentation->MoveContact(m_uin, folder, m_moveSink->Unkeyed()))) return true;
  // The refused folder may no longer exist, so the list is read again before the user chooses
  // anew.
  m_folderChoice.Fill(m_env.lookUp, m_folders);
  return false;
}

void CAddToGroup::Confirm(bool openChat) {
  // A failed move stops everything: no remark is uploaded, no chat is opened, and the window stays
  // for another try.
  if (!MoveToFolder()) {
    if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
      (void)homedeck->ShowMessageBox(u"提示"_s, u"选择分组不存在!"_s, homedeck::kBoxOk, this);
    return;
  }
  // Read before DestroyWindow, since the edit control goes away with the window.
  const QString remark = m_remark.GetWindowText();
  // OK keeps the remark as it stands in the edit, which starts with the stored one; the chat
  // button sends only a remark there is.
  if (!openChat || !remark.isEmpty()) UploadRemark(remark);
  DestroyWindow();
  if (!openChat) return;
  // Runs after the window is gone and still uses m_env and m_uin, so destroying the window must
  // not delete this object.
  if (const auto sessions = FindService<IChatSessionMgr>(m_env.lookUp)) {
    ComPtr<IChatSession> session;
    (void)sessions->OpenSession(m_uin, 0, nullptr, session.Put());
  }
}

void CAddToGroup::UploadRemark(const QString& remark) {
  const auto remarks = FindService<IContactRemarkMgr>(m_env.lookUp);
  const ComPtr<IBaseData> info = NewData();
  if (!remarks || !info) return;
  (void)info->SetStr(u"strRemark", BaseData::Wide(remark));
  (void)remarks->UploadRemarkInfo(m_uin, info.get(), nullptr);
}

LRESULT CAddToGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled here without reaching the base class: the window is destroyed but the object remains,
  // and ShowFor can create a window again.
  if (message == WM_CLOSE) {
    DestroyWindow();
    return 0;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs
