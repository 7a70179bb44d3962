// The strip at the top of the own-stock list sheet: a default-order button and the "price"
// and "rise" sort areas (each click sorts the sheet's lists by that column and flips the
// direction), and the two market index lines with their price and change.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "lists/stock_sort_strip.h"
#include "port/types.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "widgetry/stock_entry.h"

struct IBaseArray;
class CButtonEx;

namespace homedeck::stock {
class StockPanelCore;
}

// The display texts of a stock for the index lines and the sheet: price, change and the
// signed change; `name` is kept when the stock has none. FALSE when the stock is known but
// has no quote.
ZV_TEST_API BOOL GetKeyShowText(const StockEntry& key, QString& price, QString& change, LONG& signedChange,
                                QString& name);

class ZV_TEST_API CSelfStkSortBar : public CWnd, public homedeck::stock::StockSortStrip {
 public:
  static constexpr UINT kId = 10086;
  static constexpr UINT kDefaultButtonId = 5000;
  enum Column { kDefaultOrder = 0, kPrice = 1, kRise = 2 };
  enum AreaState { kNormal = 0, kHover = 1, kPressed = 2 };
  // Asks the sheet to sort every list again by the bar's column and direction.
  using Resort = std::function<void()>;

  explicit CSelfStkSortBar(std::shared_ptr<homedeck::stock::StockPanelCore> core);
  ~CSelfStkSortBar() override;

  BOOL Create(const CRect& rect, CWnd* parent, Resort resort);
  void SetDefaultButtonDown(BOOL down);
  // Redraws at once when the list holds the index of either market index.
  void OnStocksUpdated(IBaseArray* indexes);

  // As the own-stock sheet's sort band.
  bool CreateStrip(const CRect& rect, CWnd* parent, std::function<void()> resort) override;
  void MoveStrip(const CRect& rect) override;
  homedeck::stock::StockSortOrder SortOrder() const override;
  void ResetSortOrder() override;
  void OnQuotesChanged(IBaseArray* ids) override { OnStocksUpdated(ids); }

  int SortColumn() const { return m_column; }
  // 0 none, 1 first direction (down arrow), 2 second direction (up arrow).
  int SortDirection() const { return m_direction; }
  int PriceState() const { return m_priceState; }
  int RiseState() const { return m_riseState; }
  CButtonEx& DefaultButton() { return *m_default; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void OnSize();
  void OnMouseMove(CPoint point);
  void OnLeftDown(CPoint point);
  void OnLeftUp();
  void OnDefault();
  void Paint(CDC* dc);
  void DrawIndexLine(CDC& dc, const StockEntry& key, const QString& label, int top, int bottom);

  std::shared_ptr<homedeck::stock::StockPanelCore> m_core;
  std::unique_ptr<CButtonEx> m_default;
  Resort m_resort;
  CRect m_priceArea;
  CRect m_riseArea;
  int m_priceState = kNormal;
  int m_riseState = kNormal;
  bool m_pricePressed = false;
  bool m_risePressed = false;
  int m_column = kDefaultOrder;
  int m_direction = 0;
  CBitmap m_price[3];
  CBitmap m_rise[3];
  CBitmap m_background;
  CBitmap m_arrowUp;
  CBitmap m_arrowDown;
  CFont m_nameFont;
  CFont m_valueFont;
  bool m_fontsMade = false;
};
