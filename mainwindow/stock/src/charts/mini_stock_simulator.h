// The intraday page of the stock card: the minute chart of the stock the card opened, with
// its time axis, over the diagnosis radar of its five scores. Clicks open the stock's pages.
#pragma once

#include "charts/minute_table.h"
#include "charts/radar_chart.h"
#include "charts/stock_data_sinks.h"
#include "charts/view_links.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"

struct IBaseArray;

class ZV_TEST_API CMiniStockSimulator : public CDialog {
 public:
  static constexpr UINT kTemplate = 6216;

  explicit CMiniStockSimulator(CWnd* parent, stockcharts::ViewLinks links = stockcharts::DefaultViewLinks());
  ~CMiniStockSimulator() override;

  BOOL OnInitDialog() override;
  // Shows the stock: its minute records, previous close and scores as the services hold them
  // now, and from then on the notices that name it. Stock index 0 shows the empty view.
  void OpenStock(DWORD stockIndex);
  DWORD GetStock() const { return m_stockIndex; }
  void Paint(CDC* dc);

  const stockcharts::MinuteTable& Minutes() const { return m_minutes; }
  const stockcharts::RadarScores& Scores() const { return m_scores; }
  float ReferencePrice() const { return m_referencePrice; }

  // Event handlers of the sinks.
  HRESULT OnMinuteDataUpdated(DWORD stockIndex, IBaseArray* records);
  HRESULT OnRadarChartDataUpdate(IBaseArray* indexes);

  static constexpr CRect kChartRect{38, 5, 278, 160};
  static constexpr CRect kPriceRect{38, 5, 278, 121};
  static constexpr CRect kVolumeRect{38, 124, 278, 160};
  static constexpr CRect kRadarRect{33, 176, 275, 338};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadReferencePrice();
  void ReadScores();
  void PaintTimeAxis(CDC* dc);
  void Click(const CPoint& point);

  stockcharts::ViewLinks m_links;
  ComPtr<homedeck::stock::CMinuteSink<CMiniStockSimulator>> m_minuteSink;
  ComPtr<homedeck::stock::CRadarSink<CMiniStockSimulator>> m_radarSink;
  bool m_registered = false;
  float m_referencePrice = 0;
  stockcharts::MinuteTable m_minutes;
  DWORD m_stockIndex = 0;
  stockcharts::RadarScores m_scores;
  int m_priceDecimals = 2;
};
