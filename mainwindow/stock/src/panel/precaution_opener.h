// The main window's precaution dialog: made modeless with the desktop as parent and kept
// until the main window's dialogs go (closing only hides it); a new one replaces the old.
#pragma once

#include <memory>

#include "port/types.h"
#include "port/visibility.h"

class CStockPrecautionDlg;
class CWnd;

namespace homedeck::stock {

class ZV_TEST_API PrecautionOpener {
 public:
  PrecautionOpener();
  ~PrecautionOpener();
  PrecautionOpener(const PrecautionOpener&) = delete;
  PrecautionOpener& operator=(const PrecautionOpener&) = delete;

  // Null when the window cannot be made.
  CWnd* New();
  // Sets the mode of a dialog this opener made; anything else is ignored.
  void SetMode(CWnd* dialog, LONG mode);

 private:
  std::unique_ptr<CStockPrecautionDlg> m_dialog;
};

}  // namespace homedeck::stock
