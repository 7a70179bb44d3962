#include "window/single_dialogs.h"

#include "manager/window_front.h"
#include "port/ui/wnd.h"
#include "window/main_dialogs.h"

namespace homedeck {

template <typename Make>
CWnd* SingleDialogs::restoreOrMake(HWND& handle, Make make) {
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

void SingleDialogs::bringUp(CWnd* dialog) {
  BringToForeground(dialog);
  dialog->ShowWindow(SW_SHOW);
}

void SingleDialogs::OpenMessageManager(const QString& key, LONG kind) {
  CWnd* dialog = restoreOrMake(m_messageManager, [this] { return m_dialogs.NewMessageManager(); });
  if (!dialog) return;
  if (!key.isEmpty() && kind != -1) m_dialogs.SelectConversation(dialog, key, kind);
  bringUp(dialog);
}

void SingleDialogs::OpenStockPrecaution(LONG mode) {
  CWnd* dialog = restoreOrMake(m_stockPrecaution, [this] { return m_dialogs.NewStockPrecaution(); });
  if (!dialog) return;
  m_dialogs.SetStockPrecautionMode(dialog, mode);
  bringUp(dialog);
}

}  // namespace homedeck
