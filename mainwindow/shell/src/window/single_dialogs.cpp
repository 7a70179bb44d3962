/*
 * Opens the message manager and the stock precaution dialog, reusing a window that is still open
 * instead of making a second one. Each request restores the window behind the remembered handle or
 * has m_dialogs make one, then passes on the conversation or mode, and last brings it to the
 * front.
 */
#include "window/single_dialogs.h"

#include "manager/window_front.h"
#include "port/ui/wnd.h"
#include "window/main_dialogs.h"

namespace homedeck {

template <typename Make>
CWnd* SingleDialogs::RestoreOrMake(HWND& handle, Make make) {
  // The handle stays behind when its window is destroyed, so IsWindow decides whether it can still
  // be used.
  if (handle && ::IsWindow(handle)) {
    CWnd* dialog = CWnd::FromHandle(handle);
    if (dialog) {
      dialog->ShowWindow(SW_RESTORE);
      return dialog;
    }
  }
  CWnd* dialog = make();
  if (dialog) handle = dialog->GetSafeHwnd();
  return dialog;
}

void SingleDialogs::BringUp(CWnd* dialog) {
  BringToForeground(dialog);
  dialog->ShowWindow(SW_SHOW);
}

void SingleDialogs::OpenMessageManager(const QString& key, LONG kind) {
  CWnd* dialog = RestoreOrMake(m_messageManager, [this] { return m_dialogs.NewMessageManager(); });
  if (!dialog) return;
  // An empty key or a kind of -1 opens the manager without choosing a conversation.
  if (!key.isEmpty() && kind != -1) m_dialogs.SelectConversation(dialog, key, kind);
  BringUp(dialog);
}

void SingleDialogs::OpenStockPrecaution(LONG mode) {
  CWnd* dialog = RestoreOrMake(m_stockPrecaution, [this] { return m_dialogs.NewStockPrecaution(); });
  if (!dialog) return;
  m_dialogs.SetStockPrecautionMode(dialog, mode);
  BringUp(dialog);
}

}  // namespace homedeck
