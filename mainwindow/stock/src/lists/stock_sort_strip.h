// The sort band the stock panel embeds in the own-stock sheet, as the sheet and its pages
// use it. The stock panel provides the band; without one the lists keep the custom order.
#pragma once

#include <functional>

#include "lists/stock_list_rules.h"

class CWnd;
struct IBaseArray;

namespace homedeck::stock {

class StockSortStrip {
 public:
  virtual ~StockSortStrip() = default;
  // `resort` asks the sheet to sort every list again after a click on the band.
  virtual bool CreateStrip(const CRect& rect, CWnd* parent, std::function<void()> resort) = 0;
  virtual void MoveStrip(const CRect& rect) = 0;
  virtual StockSortOrder SortOrder() const = 0;
  // Back to no sort, with the default-order button shown pressed.
  virtual void ResetSortOrder() = 0;
  // The quotes of these stock ids changed.
  virtual void OnQuotesChanged(IBaseArray* ids) = 0;
};

}  // namespace homedeck::stock
