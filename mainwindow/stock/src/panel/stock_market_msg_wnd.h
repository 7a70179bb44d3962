// The 47-pixel news strip at the top of the stock panel: a three-piece skin frame around a
// web view that shows the platform's scrolling news page. The page is requested at the
// first tick of the start-up timer and the view shown at the second, so the main window
// comes up without waiting for the web server. Only http and https addresses load.
#pragma once

#include <memory>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CWYWebView;

namespace homedeck::stock {
class StockPanelCore;
}

class ZV_TEST_API CStockMarketMsgWnd : public CWnd {
 public:
  static constexpr UINT kId = 5005;
  static constexpr UINT kViewId = 60200;
  static constexpr UINT_PTR kTimerId = 101;
  static constexpr UINT kTimerPeriod = 2000;

  explicit CStockMarketMsgWnd(std::shared_ptr<homedeck::stock::StockPanelCore> core);
  ~CStockMarketMsgWnd() override;

  BOOL Create(const CRect& rect, CWnd* parent);
  // Starts the start-up timer on this window and keeps its id.
  void StartTimer();

  CWYWebView* View() const { return m_view.get(); }
  int Ticks() const { return m_ticks; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void PaintFrame(CDC* dc);
  void OnTimer(UINT_PTR id);
  CRect ViewRect() const;

  std::shared_ptr<homedeck::stock::StockPanelCore> m_core;
  std::unique_ptr<CWYWebView> m_view;
  CBitmap m_left;
  CBitmap m_middle;
  CBitmap m_right;
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
};
