// The day K-line page of the stock card: a child dialog whose whole client area is the day
// K-line chart of the stock the card opened; a click opens the stock's web page.
#pragma once

#include "charts/mini_kline_chart.h"
#include "charts/stock_data_sinks.h"
#include "charts/view_links.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"

struct IBaseArray;

class ZV_TEST_API CMiniStockKLine : public CDialog {
 public:
  static constexpr UINT kTemplate = 6223;

  explicit CMiniStockKLine(CWnd* parent, stockcharts::ViewLinks links = stockcharts::DefaultViewLinks());
  ~CMiniStockKLine() override;

  BOOL OnInitDialog() override;
  // Shows the stock's day K-lines; stock index 0 shows the empty chart.
  void OpenStock(DWORD stockIndex);
  DWORD GetStock() const { return m_stockIndex; }
  // Lays the chart out on `client` and paints it.
  void Paint(CDC* dc, const CRect& client);

  // Event handlers of the sinks.
  HRESULT OnLoginSucceeded(LONG reserved, LONG succeededLogins);
  HRESULT OnDayKLineDataUpdate(WORD stockIndex, DWORD firstDate, DWORD lastDate, IBaseArray* records);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  stockcharts::ViewLinks m_links;
  CMiniKLineChart m_chart;
  DWORD m_stockIndex = 0;
  ComPtr<homedeck::stock::CDayKLineSink<CMiniStockKLine>> m_dayKLineSink;
  ComPtr<homedeck::stock::CStockLoginSink<CMiniStockKLine>> m_loginSink;
};
