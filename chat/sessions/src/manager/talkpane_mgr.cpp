/*
 * Runs a chat dialog modally and reports success whatever its result.
 */
#include "manager/talkpane_mgr.h"

#include "window/chat_dlg.h"

namespace talkpane {

HRESULT CTalkpaneMgr::ShowChatDialog(LONG) {
  CChatDlg dialog;
  (void)dialog.DoModal();
  return S_OK;
}

}  // namespace talkpane
