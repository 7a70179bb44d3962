// The intraday view's minute chart: a price scale centred on the reference price with its
// grid and labels, the price and average lines and the minute volume bars.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CDC;
class CFont;

namespace stockcharts {

class MinuteTable;

inline constexpr COLORREF kGridColour = 0xC4C4C4;

// The scale the grid chose: its rows and the range, symmetric around the reference.
struct IntradayScale {
  int priceRows = 0;
  int volumeRows = 0;
  double min = 0;
  double max = 0;
  double reference = 0;
};

// Rows fit the rectangles' heights; the half-range is the distance of the farther extreme
// from the reference, raised to 1, 2 or 3 times the rows in steps of 10^-decimals. Nothing
// for an empty rectangle or negative decimals. A reference below 0.0001 is the middle.
ZV_TEST_API std::optional<IntradayScale> ScaleIntraday(const CRect& price, const CRect& volume, int decimals,
                                                       double min, double max, double reference);

struct GridLabel {
  QString text;
  COLORREF colour = 0;
  int y = 0;
};

// The price labels from the bottom row up: green below the reference, red above, black on it.
ZV_TEST_API std::vector<GridLabel> GridLabels(const CRect& price, const IntradayScale& scale, int decimals);
// The label text of a value: "0.00" rather than "-0.00", whole numbers from 1000 on.
ZV_TEST_API QString GridValueText(double value, int decimals);

// Frames, dotted rows and columns, the middle line and the labels (in `font`).
ZV_TEST_API void DrawIntradayGrid(CDC* dc, const CRect& price, const CRect& volume, const IntradayScale& scale,
                                  int decimals, CFont* font);

// The minute chart of the table: the grid over its range (the default scale 9.93 to 10.07
// around 10 while the reference is 0), then price, average and volume.
ZV_TEST_API void DrawMinuteChart(CDC* dc, const MinuteTable& table, const CRect& price, const CRect& volume,
                                 int decimals, double reference, CFont* font);

}  // namespace stockcharts
