/*
 * Opens the add-contact windows for other modules, all from one shared environment. The add and
 * folder dialogs are made on first use and kept; a call while one is on screen only brings it to
 * the front and ignores the new arguments. Request and message windows are opened anew for each
 * call. The service methods return S_OK even when no window could be shown.
 */
#include "addbuddy/add_buddy_mgr.h"

#include "addbuddy/add_buddy_dlg.h"
#include "addbuddy/add_by_other_dlg.h"
#include "addbuddy/add_to_group_dlg.h"
#include "addbuddy/msg_dlg.h"
#include "addbuddy/new_folder_dlg.h"
#include "port/bstr.h"
#include "port/ui/window_front.h"

namespace sundrix::dialogs {

CAddBuddyMgr::CAddBuddyMgr() : m_env(AddBuddyEnvironment::Platform()) {}

CAddBuddyMgr::~CAddBuddyMgr() = default;

void CAddBuddyMgr::SetEnvironment(AddBuddyEnvironment environment) {
  m_env = std::move(environment);
  // The kept dialogs hold copies of the old environment, so they are dropped and built again on
  // next use. References from AddDialog() and FolderDialog() end here.
  m_addDialog.reset();
  m_folderDialog.reset();
}

NewFolderRunner CAddBuddyMgr::MakeFolderRunner() const {
  // Captures the service source by value, so the runner does not depend on this object.
  return [lookUp = m_env.lookUp](CWnd* parent) { RunNewFolderDialog(lookUp, parent); };
}

CAddBuddy& CAddBuddyMgr::AddDialog() {
  if (!m_addDialog) {
    const ServiceSource lookUp = m_env.lookUp;
    m_addDialog = std::make_unique<CAddBuddy>(
        m_env, [lookUp](const QString& text) { (void)CMsgDlg::Open(text, lookUp); }, MakeFolderRunner());
  }
  return *m_addDialog;
}

CAddToGroup& CAddBuddyMgr::FolderDialog() {
  if (!m_folderDialog) {
    m_folderDialog = std::make_unique<CAddToGroup>(m_env, MakeFolderRunner());
  }
  return *m_folderDialog;
}

HRESULT CAddBuddyMgr::AddContact(IBaseData* contact) {
  CAddBuddy& dialog = AddDialog();
  if (dialog.GetSafeHwnd()) {
    port::ui::BringToFront(dialog);
    return S_OK;
  }
  dialog.Prepare(contact);
  (void)dialog.ShowModeless();
  return S_OK;
}

HRESULT CAddBuddyMgr::ShowAddDlg(BSTR prompt, DWORD uin) {
  CAddToGroup& dialog = FolderDialog();
  if (dialog.GetSafeHwnd())
    port::ui::BringToFront(dialog);
  else
    (void)dialog.ShowFor(ToQString(prompt), uin);
  return S_OK;
}

HRESULT CAddBuddyMgr::ShowAddByOtherDlg(IBaseData* request, BOOL needsAnswer) {
  (void)CAddByOther::Open(m_env, MakeFolderRunner(), request, needsAnswer != FALSE);
  return S_OK;
}

HRESULT CAddBuddyMgr::ShowMsgDlg(BSTR text) {
  (void)CMsgDlg::Open(ToQString(text), m_env.lookUp);
  return S_OK;
}

}  // namespace sundrix::dialogs
