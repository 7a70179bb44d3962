// The stock search box and the chosen-stock window of the ask dialog. They are the stock
// panel's controls; the module installs the maker of them at start, and without one the
// dialog has no stock to send.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "port/visibility.h"
#include "questions/chosen_stock.h"

class CWnd;

namespace homedeck::questions {

// The search box tells the dialog of its text with UM_STOCK_SEARCH_NOTIFY (stock_search_ctrl.h).
inline constexpr UINT kIdChosenStock = 6007;

class ZV_TEST_API AskStockBoxes {
 public:
  virtual ~AskStockBoxes();
  // Makes the search box and the chosen-stock window (control kIdChosenStock) as children
  // of the dialog, with empty rectangles.
  virtual bool Create(CWnd* dialog) = 0;
  virtual CWnd* SearchBox() = 0;
  virtual CWnd* ChosenStock() = 0;
  // The box's edit text.
  virtual void SetSearchText(const QString& text) = 0;
  // Where the box's edit sends Enter, Up and Down (message 1133 with the key), so that they
  // move through and pick from the drop-down rather than press the dialog's buttons.
  virtual void ForwardKeysTo(HWND window) = 0;
  virtual void ClearChosen() = 0;
  virtual void AddChosen(const stockpanels::StockEntry& entry) = 0;
  // False when the window holds no entry.
  virtual bool FirstChosen(stockpanels::StockEntry* entry) = 0;
};

using AskStockBoxesMaker = std::function<std::unique_ptr<AskStockBoxes>()>;
ZV_TEST_API void SetAskStockBoxesMaker(AskStockBoxesMaker maker);
ZV_TEST_API std::unique_ptr<AskStockBoxes> MakeAskStockBoxes();

}  // namespace homedeck::questions
