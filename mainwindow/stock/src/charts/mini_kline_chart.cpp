// Layout and painting of the day K-line chart and its indicator panes.
#include "charts/mini_kline_chart.h"

#include <algorithm>
#include <array>
#include <utility>

#include "charts/chart_drawing.h"
#include "charts/chart_services.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace stockcharts;

namespace {

// y of a value in an area whose `height` pixels above `bottom` show the range; the bottom
// for a range without span.
int ScaledY(int bottom, int height, double value, const ValueRange& range) {
  // The value's share of the span becomes whole pixels above the bottom: with bottom 100, height
  // 50 and a range of 10 to 20, the value 15 gives 100 - 25 = 75. Values outside the range are not
  // clamped, so the line painters test the result themselves.
  const double span = range.max - range.min;
  // Written as a negation so that a NaN span also leaves here, before the division.
  if (!(span > 0)) return bottom;
  return bottom - int(height * (value - range.min) / span);
}

// The width of a bar's body for the pitches the chart knows; 0 for any other.
int BodyWidth(int pitch) {
  // The widths are odd, so a body has a middle pixel for the wick. Apart from pitch 1 each is
  // smaller than its pitch, which leaves a gap before the next day's bar.
  static constexpr std::pair<int, int> kWidths[] = {{1, 1}, {2, 1}, {4, 3},  {5, 3},   {6, 5},
                                                    {7, 5}, {9, 7}, {10, 7}, {13, 11}, {15, 11}};
  for (const auto& [known, width] : kWidths)
    if (known == pitch) return width;
  return 0;
}

}  // namespace

CMiniKLineChart::CMiniKLineChart(ServiceSource services, DayIndicatorMaker indicators)
    : m_services(std::move(services)), m_makeIndicators(std::move(indicators)) {}

void CMiniKLineChart::Layout(int left, int top, int right, int bottom) {
  m_panel = CRect(left, top, right, bottom);
  // The indicator panes get one unit each and the price pane takes the rest, rounding included.
  // For a panel from 0 to 290, (290 - 18 - 19) / 4.8 is cut to 52: the price pane runs from 19 to
  // 116 and the others end at 168, 220 and 272, which is 18 above the bottom.
  const int unit = int((bottom - top - m_bottomMargin - m_captionStrip) / 4.8);
  m_pricePane = CRect(left + 1, top + m_captionStrip, right - 1, bottom - m_bottomMargin - 3 * unit);
  // Candles and the average line are scaled to this inner part, which leaves the top margin of the
  // price pane free.
  m_plot = CRect(left + 3, top + m_captionStrip + m_paneMargin, right - 3, m_pricePane.bottom - 2);
  // Cleared first, since a repeated layout would otherwise append three more panes to the old
  // ones.
  m_panes.clear();
  for (int i = 0, t = m_pricePane.bottom; i < 3; ++i, t += unit) m_panes.emplace_back(left + 1, t, right - 1, t + unit);
  m_background = CRect(m_pricePane.left, m_pricePane.top, m_pricePane.right, bottom);
}

// Has to run before the panes are painted, because it whitens everything from the price pane's top
// to the panel's bottom. The caption strip above is not covered.
void CMiniKLineChart::PaintBackground(CDC* dc) {
  dc->FillSolidRect(m_background, kWhite);
  dc->SetBkColor(kWhite);
  dc->SetTextColor(kGrey);
}

std::optional<CMiniKLineChart::BarGeometry> CMiniKLineChart::GetBarGeometry(int day) const {
  // Without a layout the background rectangle is empty and no day has a geometry; a pitch missing
  // from BodyWidth's table has the same result.
  if (day < m_firstDay || day > m_lastDay || m_background.IsRectEmpty()) return std::nullopt;
  const int body = BodyWidth(m_barPitch);
  if (body == 0) return std::nullopt;
  BarGeometry bar;
  // With the plot starting at 4, first day 33 and pitch 10, day 35 has its body from 24 to 31, its
  // centre at 27 and its column's right edge at 34.
  bar.x0 = m_plot.left + (day - m_firstDay) * m_barPitch;
  bar.x1 = bar.x0 + body;
  bar.centre = bar.x0 + (bar.x1 - bar.x0) / 2;
  bar.columnRight = bar.x0 + m_barPitch;
  return bar;
}

std::unique_ptr<DayIndicators> CMiniKLineChart::LoadIndicators() const {
  // Records and indicators are fetched anew on each call. Null stands for no records or no maker,
  // and the painters answer it with an empty grid.
  const auto records = DayRecordsOf(m_services, m_stockIndex);
  if (CountOf(records.get()) <= 0 || !m_makeIndicators) return nullptr;
  return m_makeIndicators(m_stockIndex, records.get());
}

void CMiniKLineChart::PaintIndicatorPanes(CDC* dc) {
  using Painter = void (CMiniKLineChart::*)(CDC*, const CRect&, bool) const;
  // The order has to match the panes that Layout stacks from top to bottom, as both are walked
  // with one index.
  static constexpr Painter kPainters[] = {&CMiniKLineChart::PaintVolumePane, &CMiniKLineChart::PaintMacdPane,
                                          &CMiniKLineChart::PaintKdjPane};
  // Each pane is cleared once and then painted twice, the second time with captions, so the second
  // pass must not clear the whole pane again. Before the first layout the list is empty and
  // nothing is drawn.
  for (size_t i = 0; i < m_panes.size() && i < std::size(kPainters); ++i) {
    const CRect& pane = m_panes[i];
    dc->FillSolidRect(pane, kWhite);
    dc->FillSolidRect(CRect(m_panel.left, pane.top, pane.left - 1, pane.bottom), kWhite);
    dc->Draw3dRect(pane, kGrey, kGrey);
    (this->*kPainters[i])(dc, pane, false);
    (this->*kPainters[i])(dc, pane, true);
  }
}

void CMiniKLineChart::PaintKPane(CDC* dc) {
  dc->FillSolidRect(m_pricePane, kWhite);
  dc->Draw3dRect(m_pricePane, kGrey, kGrey);
  dc->SetTextColor(kMagenta);
  dc->SetBkColor(kWhite);
  dc->TextOut(m_panel.left + 8, m_panel.top + 2, u"日 线"_s);
  dc->TextOut(m_pricePane.left + 1, m_panel.top + 2, u"K     线"_s);

  const auto indicators = LoadIndicators();
  const auto range = PriceRange(indicators.get());
  // No range means no stock, no records or no usable values: the pane then shows a bare grid from
  // 0 to 10. A range exists only if the indicators do, which is what allows them to be
  // dereferenced below.
  if (!range) {
    (void)DrawPaneGrid(dc, m_pricePane, true, 2, 0, 10, 3, m_paneMargin);
    return;
  }
  (void)DrawPaneGrid(dc, m_pricePane, true, 2, range->min, range->max, 3, m_paneMargin);
  const auto records = DayRecordsOf(m_services, m_stockIndex);
  // Candles come first so that the average line lies on top of them.
  for (int day = m_firstDay; day <= m_lastDay; ++day) PaintCandle(dc, records.get(), day, *range);
  PaintAverageLine(dc, *indicators, *range);
}

std::optional<ValueRange> CMiniKLineChart::PriceRange(DayIndicators* indicators) const {
  if (!indicators || m_firstDay < 0 || m_lastDay < 0) return std::nullopt;
  auto range = indicators->PriceRange(m_firstDay, m_lastDay);
  if (!range) return std::nullopt;
  // The averages share the price scale, so the range grows to hold both: prices from 10 to 12 and
  // averages from 9.8 to 11.5 give 9.8 to 12. Without averages the price range stands alone.
  if (const auto averages = indicators->AverageRange(m_firstDay, m_lastDay)) {
    range->min = std::min(range->min, averages->min);
    range->max = std::max(range->max, averages->max);
  }
  return range;
}

void CMiniKLineChart::PaintCandle(CDC* dc, IBaseArray* records, int day, const ValueRange& range) const {
  if (day < 0 || day > 59) return;
  const auto bar = GetBarGeometry(day);
  // A day is dropped unless its whole column fits. The 27 days from 33 to 59 at pitch 10 need a
  // plot 270 pixels wide; in a narrower one the latest days get no candle.
  if (!bar || bar->columnRight > m_plot.right) return;
  const auto record = ReadDayBar(records, day);
  if (!record) return;
  // Records hold prices in thousandths while the range is in whole units, hence the division.
  const auto y = [&](DWORD price) { return ScaledY(m_plot.bottom, m_plot.Height(), price / 1000.0, range); };
  const int yOpen = y(record->open);
  const int yClose = y(record->close);
  // The extra pixel keeps the body visible when open and close are equal. In a plot with bottom
  // 110 and height 80 over a range of 10 to 12, open 11000 gives 70 and close 11500 gives 50, so
  // the body spans 50 to 71.
  const CRect body(bar->x0, std::min(yOpen, yClose), bar->x1, std::max(yOpen, yClose) + 1);
  // An unchanged day counts as rising and is drawn as a red outline; only a lower close is filled
  // green.
  const bool falling = record->close < record->open;
  const COLORREF colour = falling ? kGreen : kRed;
  if (falling)
    dc->FillSolidRect(body, colour);
  else
    dc->Draw3dRect(body, colour, colour);
  // The wick is drawn in two pieces, above and below the body, so that it does not cross the
  // hollow body of a rising day.
  DrawSolidLine(dc, colour, bar->centre, y(record->high), bar->centre, body.top);
  DrawSolidLine(dc, colour, bar->centre, body.bottom, bar->centre, y(record->low));
}

void CMiniKLineChart::PaintAverageLine(CDC* dc, DayIndicators& indicators, const ValueRange& range) const {
  // A nearly flat range has no meaningful height to scale by, so no line is drawn.
  if (range.max - range.min < 0.0001) return;
  std::optional<int> remembered;
  for (int day = m_firstDay; day <= m_lastDay; ++day) {
    const auto bar = GetBarGeometry(day);
    const auto average = bar ? indicators.Average(day, 5) : std::nullopt;
    if (!average) continue;
    // The height is two pixels less than for the candles, so an average at the top of the range
    // lies two pixels below the plot's top.
    const int y = ScaledY(m_plot.bottom, m_plot.Height() - 2, *average, range);
    // The first day with an average only supplies the starting point, as a segment needs two.
    if (!remembered) {
      remembered = y;
      continue;
    }
    const auto inPlot = [&](int v) { return v >= m_plot.top && v <= m_plot.bottom; };
    if (inPlot(*remembered) && inPlot(y)) {
      // One pitch to the left is the centre of the preceding day's bar.
      DrawSolidLine(dc, PaneLineColor(0), bar->centre - m_barPitch, *remembered, bar->centre, y);
      remembered = y;
    }
  }
}

void CMiniKLineChart::PaintVolumePane(CDC* dc, const CRect& pane, bool withCaptions) const {
  const auto indicators = LoadIndicators();
  if (!indicators) {
    (void)DrawPaneGrid(dc, pane, false, 0, 0, 0.01, 3, m_paneMargin);
    DrawPaneCaption(dc, pane.left + 5, pane.top + 1, u"VOLUMN"_s);
    return;
  }
  const auto range = indicators->VolumeRange(m_firstDay, m_lastDay);
  // Only the grid's scale is in hundredths of the volume; bars and averages below use the raw
  // range, so both describe the same heights.
  if (!range || !DrawPaneGrid(dc, pane, false, 0, range->min * 0.01, range->max * 0.01, 3, m_paneMargin)) return;
  if (withCaptions) {
    DrawPaneCaption(dc, pane.left + 5, pane.top + 1, u"VOLUMN"_s);
    dc->SetBkColor(kWhite);
    if (const auto average = indicators->VolumeAverage(CaptionDay(), 5)) {
      dc->SetTextColor(PaneLineColor(0));
      // The text needs 70 + 60 pixels, so a pane narrower than 130 shows the title alone.
      if (pane.left + 70 + m_captionColumn <= pane.right)
        dc->TextOut(pane.left + 70, pane.top + 1, QString::asprintf("%dMV %.0f", 5, *average));
    }
  }
  // The top margin is left out of the scale, so the largest value ends below the caption row.
  const int height = pane.Height() - m_paneMargin;
  const auto y = [&](double v) { return ScaledY(pane.bottom, height, v, *range); };
  const auto inPane = [&](int v) { return v >= pane.top + m_paneMargin && v <= pane.bottom; };
  const auto records = DayRecordsOf(m_services, m_stockIndex);
  for (int line = 0; line < 2; ++line) {
    std::optional<int> remembered;
    for (int day = m_firstDay; day <= m_lastDay; ++day) {
      const auto bar = GetBarGeometry(day);
      if (!bar) continue;
      // Bars belong to the first round only. Each is drawn before the segment that ends at its
      // centre, so the line stays visible over it.
      if (line == 0) {
        if (const auto record = ReadDayBar(records.get(), day)) {
          // Ending one pixel early keeps the pane's bottom frame line uncovered.
          const CRect volume(bar->x0, y(double(record->volume)), bar->x1, pane.bottom - 1);
          if (record->close < record->open)
            dc->FillSolidRect(volume, kGreen);
          else
            dc->Draw3dRect(volume, kRed, kRed);
          // MFC's FillSolidRect leaves its own colour as the background colour, so white is put
          // back.
          dc->SetBkColor(kWhite);
        }
      }
      const auto average = indicators->VolumeAverage(day, 5);
      // Tested after the bar is drawn, so a day without an average still shows its volume.
      if (!average) continue;
      const int ya = y(*average);
      if (!remembered) {
        remembered = ya;
      } else if (inPane(*remembered) && inPane(ya)) {
        DrawSolidLine(dc, PaneLineColor(line), bar->centre - m_barPitch, *remembered, bar->centre, ya);
        remembered = ya;
      }
    }
  }
}

void CMiniKLineChart::PaintMacdPane(CDC* dc, const CRect& pane, bool withCaptions) const {
  const auto indicators = LoadIndicators();
  if (!indicators) {
    (void)DrawPaneGrid(dc, pane, false, 2, 0, 1, 5, m_paneMargin);
    DrawPaneCaption(dc, pane.left + 5, pane.top + 1, u"MACD"_s);
    return;
  }
  const auto range = indicators->MacdRange(m_firstDay, m_lastDay);
  if (!range || !DrawPaneGrid(dc, pane, false, 2, range->min, range->max, 5, m_paneMargin)) return;
  if (withCaptions) DrawPaneCaption(dc, pane.left + 5, pane.top + 1, u"MACD"_s);
  const int height = pane.Height() - m_paneMargin;
  const auto y = [&](double v) { return ScaledY(pane.bottom, height, v, *range); };
  const auto inPane = [&](int v) { return v >= pane.top + m_paneMargin && v <= pane.bottom; };
  std::optional<std::pair<int, int>> remembered;  // DIF and DEA
  for (int day = m_firstDay; day <= m_lastDay; ++day) {
    const auto bar = GetBarGeometry(day);
    const auto macd = bar ? indicators->Macd(day) : std::nullopt;
    if (!macd) continue;
    const int yDif = y(macd->dif);
    const int yDea = y(macd->dea);
    // The first day with values only sets the starting points; it gets neither a histogram line
    // nor curve segments.
    if (remembered) {
      const double histogram = macd->dif - macd->dea;
      // The histogram shows twice the difference, from the zero level: DIF 0.30 and DEA 0.20 give
      // a red line up to 0.20. A difference of zero counts as green.
      DrawSolidLine(dc, histogram > 0 ? kRed : kGreen, bar->centre, y(0), bar->centre, y(2 * histogram));
      const auto [lastDif, lastDea] = *remembered;
      // Both ends of both curves must lie in the pane, or neither segment is drawn. The histogram
      // line above does not depend on this test.
      if (!(inPane(lastDif) && inPane(lastDea) && inPane(yDif) && inPane(yDea))) continue;
      DrawSolidLine(dc, kDarkBlue, bar->centre - m_barPitch, lastDif, bar->centre, yDif);
      DrawSolidLine(dc, kMagenta, bar->centre - m_barPitch, lastDea, bar->centre, yDea);
    }
    remembered = std::pair{yDif, yDea};
    if (withCaptions && day == CaptionDay() && pane.Width() >= 300) {
      dc->SetBkColor(kWhite);
      dc->SetTextColor(kDarkBlue);
      dc->TextOut(pane.left + m_captionOffset, pane.top + 1,
                  QString::asprintf("EMA(%d) EMA(%d) DIF %.2f ", 12, 26, macd->dif));
      dc->SetTextColor(kMagenta);
      dc->TextOut(pane.left + m_captionOffset + 2 * m_captionColumn, pane.top + 1,
                  QString::asprintf("DEA(%d) %.2f", 9, macd->dea));
    }
  }
}

void CMiniKLineChart::PaintKdjPane(CDC* dc, const CRect& pane, bool withCaptions) const {
  const auto indicators = LoadIndicators();
  if (!indicators) {
    (void)DrawPaneGrid(dc, pane, false, 0, 0, 1, 5, m_paneMargin);
    DrawPaneCaption(dc, pane.left + 2, pane.top + 1, u"KDJ"_s);
    return;
  }
  const auto range = indicators->KdjRange(m_firstDay, m_lastDay);
  if (!range || !DrawPaneGrid(dc, pane, false, 0, range->min, range->max, 5, m_paneMargin)) return;
  if (withCaptions) {
    // Only the caption row inside the frame is cleared, because the curves of the first pass must
    // survive: this pass returns before drawing any.
    dc->FillSolidRect(CRect(pane.left + 1, pane.top + 1, pane.right - 1, pane.top + m_paneMargin - 1), kWhite);
    DrawPaneCaption(dc, pane.left + 2, pane.top + 1, u"KDJ"_s);
    dc->SetBkColor(kWhite);
    const auto kdj = indicators->Kdj(25);
    if (!kdj) return;
    const struct {
      const char* name;
      double value;
      COLORREF colour;
      int x;
      int reach;  // must lie left of the pane's right edge
    } captions[] = {{"K", kdj->k, kDarkBlue, pane.left + 40, pane.left + 40 + m_captionColumn},
                    {"D", kdj->d, kMagenta, pane.left + 100, pane.left + 100},
                    {"J", kdj->j, kGrey, pane.left + 160, pane.left + 160}};
    for (const auto& caption : captions) {
      // In a pane 150 pixels wide K and D, both with a reach of 100, are written, while J with 160
      // is left out.
      if (caption.reach >= pane.right) continue;
      dc->SetTextColor(caption.colour);
      dc->TextOut(caption.x, pane.top + 1, QString::asprintf("%s %.2f", caption.name, caption.value));
    }
    return;
  }
  // Only the curves are skipped for a nearly flat range; grid and captions are already handled.
  if (range->max - range->min < 0.0001) return;
  const int height = pane.Height() - m_paneMargin;
  const auto y = [&](double v) { return ScaledY(pane.bottom, height, v, *range); };
  const auto inPane = [&](int v) { return v >= pane.top + m_paneMargin && v <= pane.bottom; };
  std::optional<std::array<int, 3>> remembered;
  // Same order as the values in `now`: K, D, J.
  static constexpr COLORREF kLineColours[] = {kDarkBlue, kMagenta, kGrey};
  for (int day = m_firstDay; day <= m_lastDay; ++day) {
    const auto bar = GetBarGeometry(day);
    const auto kdj = bar ? indicators->Kdj(day) : std::nullopt;
    if (!kdj) continue;
    const std::array<int, 3> now{y(kdj->k), y(kdj->d), y(kdj->j)};
    if (!remembered) {
      remembered = now;
      continue;
    }
    // The three curves are drawn together or not at all: one point outside the pane at either end
    // drops the segment for all of them.
    if (!std::all_of(now.begin(), now.end(), inPane) || !std::all_of(remembered->begin(), remembered->end(), inPane))
      continue;
    for (size_t i = 0; i < now.size(); ++i)
      DrawSolidLine(dc, kLineColours[i], bar->centre - m_barPitch, (*remembered)[i], bar->centre, now[i]);
    remembered = now;
  }
}
