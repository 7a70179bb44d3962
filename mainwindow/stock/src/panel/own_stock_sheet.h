// What the folder tabs and the stock panel need of the own-stock list sheet (one list page per
// folder). The module installs the maker of its sheet at start; without one the panel runs
// with no sheet (every step that needs it is skipped).
#pragma once

#include <functional>
#include <memory>

#include "port/types.h"
#include "port/visibility.h"
#include "widgetry/stock_entry.h"

struct IBaseArray;
class CWnd;
class CStockTabPanel;

namespace homedeck::stock {

class ZV_TEST_API OwnStockSheet {
 public:
  virtual ~OwnStockSheet() = default;

  // The sheet window (child 26113 of `parent`) with its sort bar, header and tip.
  virtual bool CreateSheet(const CRect& rect, CWnd* parent) = 0;
  // Null before CreateSheet.
  virtual CWnd* Window() = 0;
  // True when made, false when the folder has a page already.
  virtual bool AddPage(DWORD folder) = 0;
  virtual void RemovePage(DWORD folder) = 0;
  // Shows the folder's page, hiding the current one; false when the folder has no page.
  virtual bool ShowPage(DWORD folder, bool activate) = 0;
  // The current page takes a market data update.
  virtual void UpdateQuotes(IBaseArray* indexes) = 0;
  // Header, tip and pages repaint.
  virtual void Repaint() = 0;
  // Repaint, and every page redraws when the array is not empty.
  virtual void RepaintAfterChange(IBaseArray* indexes) = 0;
  // The pages of the folder take the change.
  virtual void ApplyStockChanges(DWORD folder, IBaseArray* keys) = 0;
  // The current page selects the key's row, scrolls it into view and redraws; nothing
  // without a current page.
  virtual void SelectStock(const StockEntry& key) = 0;
};

// Makes the sheet of the tab strip (the sheet's menu posts 1056 and 1057 to the strip and
// asks it for the pushed tab).
using OwnStockSheetMaker = std::function<std::unique_ptr<OwnStockSheet>(CStockTabPanel& tabs)>;

ZV_TEST_API void SetOwnStockSheetMaker(OwnStockSheetMaker maker);
// The maker set last, or an empty one.
ZV_TEST_API const OwnStockSheetMaker& GetOwnStockSheetMaker();

}  // namespace homedeck::stock
