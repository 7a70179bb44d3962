// Scale, grid and lines of the intraday minute chart.
#include "charts/intraday_chart.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_drawing.h"
#include "charts/minute_table.h"
#include "port/ui/gdi.h"

namespace stockcharts {

namespace {

// Draws a minute-by-minute price chart with a volume chart beneath it. DrawMinuteChart first scans
// the slots for the price range and the largest minute volume, has ScaleIntraday widen that range
// evenly around the reference price, draws the grid, and then walks the slots again to draw lines
// and bars. The grid and the curves must use the same scale, or the labels would not match the
// lines.
constexpr COLORREF kLabelGreen = 0x00FF00;
constexpr COLORREF kBlack = 0x000000;

}  // namespace

std::optional<IntradayScale> ScaleIntraday(const CRect& price, const CRect& volume, int decimals, double min,
                                           double max, double reference) {
  if (price.Width() <= 0 || price.Height() <= 0 || volume.Width() <= 0 || volume.Height() <= 0 || decimals < 0)
    return std::nullopt;
  IntradayScale scale;
  // Without a usable reference, the middle of the range takes its place.
  scale.reference = reference < 0.0001 ? (min + max) / 2 : reference;
  // Halving first and doubling last keeps the row count even, so the reference falls on a row
  // line. A height of 200 gives 100 / 18 = 5, hence 10 rows; below 36 pixels there are none.
  scale.priceRows = ((price.Height() / 2) / 18) * 2;
  scale.volumeRows = ((volume.Height() / 2) / 18) * 2;
  const double distance = std::max(std::abs(max - scale.reference), std::abs(min - scale.reference));
  const double step = std::pow(10.0, -decimals);
  const double rows = scale.priceRows * step;
  double half = distance;
  // Snaps the half range to one, two or three price steps per row on each side. With 10 rows and 2
  // decimals, `rows` is 0.1: a distance of 0.07 becomes 0.1 and 0.15 becomes 0.2, while 0.35 fits
  // none and is kept as it is.
  for (int times = 1; times <= 3; ++times) {
    if (distance < times * rows) {
      half = times * rows;
      break;
    }
  }
  scale.min = scale.reference - half;
  scale.max = scale.reference + half;
  return scale;
}

QString GridValueText(double value, int decimals) {
  // Avoids a "-0.00" label: with 2 decimals, -0.004 prints as 0.00.
  if (value < 0 && value > -0.51 * std::pow(10.0, -decimals)) return QString::asprintf("%.*f", decimals, 0.0);
  // From 1000 up the decimals are cut off, not rounded: 1234.9 reads 1234.
  if (value >= 1000) return QString::number(int(value));
  return QString::asprintf("%.*f", decimals, value);
}

std::vector<GridLabel> GridLabels(const CRect& price, const IntradayScale& scale, int decimals) {
  std::vector<GridLabel> labels;
  const int rows = scale.priceRows;
  if (rows <= 0) return labels;
  for (int i = 0; i <= rows; ++i) {
    const double value = scale.min + (scale.max - scale.min) * i / rows;
    const double offset = value - scale.reference;
    GridLabel label;
    // The tolerance keeps floating-point error from colouring the reference row as a gain or a
    // loss.
    label.colour = offset < -0.0001 ? kLabelGreen : offset > 0.0001 ? kRed : kBlack;
    label.text = GridValueText(value, decimals);
    label.y = price.top + price.Height() * (rows - i) / rows - 7;
    labels.push_back(label);
  }
  return labels;
}

void DrawIntradayGrid(CDC* dc, const CRect& price, const CRect& volume, const IntradayScale& scale, int decimals,
                      CFont* font) {
  dc->Draw3dRect(price, kGridColour, kGridColour);
  dc->Draw3dRect(volume, kGridColour, kGridColour);
  for (int i = 0; i < scale.priceRows; ++i) {
    const int y = price.top + price.Height() * i / scale.priceRows;
    DrawDottedLine(dc, kGridColour, price.left, y, price.right, y);
  }
  const int middle = price.top + price.Height() / 2;
  // Drawn after the dotted rows so that the solid reference line covers the dotted one at the same
  // height.
  DrawSolidLine(dc, kGrey, price.left, middle, price.right, middle);
  for (int i = 0; i < scale.volumeRows; ++i) {
    const int y = volume.top + i * volume.Height() / scale.volumeRows;
    DrawDottedLine(dc, kGridColour, volume.left, y, volume.right, y);
  }
  for (int i = 1; i <= 7; ++i) {
    const int x = price.left + price.Width() * i / 8;
    DrawDottedLine(dc, kGridColour, x, price.top, x, volume.bottom);
  }
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  for (const GridLabel& label : GridLabels(price, scale, decimals)) {
    dc->SetTextColor(label.colour);
    dc->TextOut(price.left - dc->GetTextExtent(label.text).cx - 1, label.y, label.text);
  }
  if (old) dc->SelectObject(old);
}

void DrawMinuteChart(CDC* dc, const MinuteTable& table, const CRect& price, const CRect& volume, int decimals,
                     double reference, CFont* font) {
  // With no reference price only an example grid around 10.0 is drawn, and the table is not read.
  if (reference == 0) {
    if (const auto scale = ScaleIntraday(price, volume, decimals, 9.93, 10.07, 10.0))
      DrawIntradayGrid(dc, price, volume, *scale, decimals, font);
    return;
  }
  const int last = table.LastSlot();
  double min = 0;
  double max = 0;
  double largestVolume = 0;
  for (int i = 0; i <= last; ++i) {
    const MinuteSlot& slot = table.Slot(i);
    if (slot.empty()) continue;
    // A minimum near 0 means "not set yet", so the first filled slot always replaces it.
    if (min < 0.0001 || slot.last < min) min = slot.last;
    max = std::max(max, double(slot.last));
    // Slot volumes are running totals, so a minute's own volume is the difference from the slot
    // before.
    if (i > 0) largestVolume = std::max(largestVolume, double(slot.volume) - table.Slot(i - 1).volume);
  }
  const auto scale = ScaleIntraday(price, volume, decimals, min, max, reference);
  if (!scale) return;
  DrawIntradayGrid(dc, price, volume, *scale, decimals, font);
  min = scale->min;
  max = scale->max;

  // Guards the division by max - min in `y`; without a spread no curve or bar is drawn.
  const bool spread = max - min > 0.0001;
  const auto inRange = [&](double v) { return v >= min && v <= max; };
  const auto y = [&](double v) { return price.top + int(price.Height() * (max - v) / (max - min)); };
  // Keeps the curves one pixel inside the frame.
  const auto clamped = [&](int v) { return std::clamp(v, price.top + 1, price.bottom - 1); };
  const double open = table.OpenPrice();
  int priceY = spread ? y(open) : price.top;
  int averageY = priceY;
  double current = open;
  double average = open;
  int x = price.left;
  for (int i = 0; i <= last; ++i) {
    const MinuteSlot& slot = table.Slot(i);
    const int next = price.left + i + 1;
    // An incremental mean, not weighted by volume, taken before `current` moves to this slot. With
    // an open of 10 and a first slot at 10.2, it is 10 at i = 0 and 10.1 at i = 1.
    average = (i * average + current) / (i + 1);
    if (spread && inRange(average) && inRange(current)) {
      const int ya = clamped(y(average));
      DrawSolidLine(dc, kMagenta, x, averageY, next, ya);
      averageY = ya;
    }
    const int previousY = priceY;
    // An empty slot keeps the last price, so the line runs flat across the gap.
    if (!slot.empty()) current = slot.last;
    if (spread && inRange(current)) {
      const int yp = clamped(y(current));
      DrawSolidLine(dc, kDarkBlue, x, priceY, next, yp);
      priceY = yp;
    }
    const double minuteVolume = i == 0 ? slot.volume : double(slot.volume) - table.Slot(i - 1).volume;
    if (minuteVolume >= 0 && minuteVolume <= largestVolume && largestVolume > 0.0001 && inRange(current) && spread) {
      // Smaller y means a higher price, so a rise is red; a fall or an unchanged height is green.
      const COLORREF colour = priceY < previousY ? kRed : 0x00FF00;
      DrawSolidLine(dc, colour, next, volume.bottom - 1, next,
                    volume.bottom - int(minuteVolume * volume.Height() / largestVolume));
    }
    // Advances even when nothing was drawn, so each slot keeps its own pixel column.
    x = next;
  }
}

}  // namespace stockcharts
