// The day K-line chart of the stock card: a price pane with candles and the 5-day average,
// then the volume, MACD and KDJ panes. A drawing object its view lays out and paints at
// every paint; it keeps no market data but reads the day records afresh each time.
#pragma once

#include <optional>
#include <vector>

#include "charts/day_indicators.h"
#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CDC;

class ZV_TEST_API CMiniKLineChart {
 public:
  // Where one day's bar lies: its body from x0 to x1, its centre, and its column's right edge.
  struct BarGeometry {
    int x0 = 0;
    int x1 = 0;
    int centre = 0;
    int columnRight = 0;
  };

  CMiniKLineChart(ServiceSource services, stockcharts::DayIndicatorMaker indicators);

  // The stock whose day records are drawn; 0 draws the empty chart.
  void SetStock(DWORD stockIndex) { m_stockIndex = stockIndex; }
  DWORD GetStock() const { return m_stockIndex; }

  void Layout(int left, int top, int right, int bottom);
  void PaintBackground(CDC* dc);
  void PaintIndicatorPanes(CDC* dc);
  void PaintKPane(CDC* dc);

  std::optional<BarGeometry> GetBarGeometry(int day) const;

  const CRect& PricePane() const { return m_pricePane; }
  const CRect& PlotRect() const { return m_plot; }
  const std::vector<CRect>& IndicatorPanes() const { return m_panes; }

  static constexpr int kFirstDay = 33;
  static constexpr int kLastDay = 59;

 private:
  std::unique_ptr<stockcharts::DayIndicators> LoadIndicators() const;
  std::optional<stockcharts::ValueRange> PriceRange(stockcharts::DayIndicators* indicators) const;
  void PaintCandle(CDC* dc, IBaseArray* records, int day, const stockcharts::ValueRange& range) const;
  void PaintAverageLine(CDC* dc, stockcharts::DayIndicators& indicators, const stockcharts::ValueRange& range) const;
  void PaintVolumePane(CDC* dc, const CRect& pane, bool withCaptions) const;
  void PaintMacdPane(CDC* dc, const CRect& pane, bool withCaptions) const;
  void PaintKdjPane(CDC* dc, const CRect& pane, bool withCaptions) const;
  int CaptionDay() const { return m_selectedDay < 0 ? 25 : m_selectedDay; }

  ServiceSource m_services;
  stockcharts::DayIndicatorMaker m_makeIndicators;
  int m_firstDay = kFirstDay;
  int m_lastDay = kLastDay;
  DWORD m_stockIndex = 0;
  int m_captionStrip = 19;
  int m_bottomMargin = 18;
  int m_paneMargin = 17;
  int m_captionOffset = 40;
  int m_captionColumn = 60;
  CRect m_panel;
  int m_selectedDay = 0;
  int m_barPitch = 10;
  CRect m_pricePane;
  CRect m_plot;
  std::vector<CRect> m_panes;
  CRect m_background;
};
