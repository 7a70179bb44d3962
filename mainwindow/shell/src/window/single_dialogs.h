// The main window's modeless dialogs that exist once each, the message manager and the
// add-own-stock dialog: made on first use, later only restored and brought forward; the
// manager forgets the message manager when it closes.
#pragma once

#include <QString>

#include "port/types.h"

class CWnd;

namespace homedeck {

class MainDialogs;

class SingleDialogs {
 public:
  explicit SingleDialogs(MainDialogs& dialogs) : m_dialogs(dialogs) {}

  void OpenMessageManager(const QString& key, LONG kind);
  void OpenStockPrecaution(LONG mode);
  void ForgetMessageManager() { m_messageManager = nullptr; }

 private:
  // The dialog of `handle` restored while it exists, else the one `make` makes, remembered in
  // `handle`; null when none could be made.
  template <typename Make>
  static CWnd* RestoreOrMake(HWND& handle, Make make);
  // Brings a dialog set up by its caller forward and shows it.
  static void BringUp(CWnd* dialog);

  MainDialogs& m_dialogs;
  HWND m_messageManager = nullptr;
  HWND m_stockPrecaution = nullptr;
};

}  // namespace homedeck
