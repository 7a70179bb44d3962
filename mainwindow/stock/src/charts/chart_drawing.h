// Drawing routines the stock card's charts share: dotted lines and rows, value scales, pane
// grids and captions, and the colours of a pane's lines.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CDC;

namespace stockcharts {

inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr COLORREF kGrey = 0x808080;
inline constexpr COLORREF kMagenta = 0xFF00FF;
inline constexpr COLORREF kDarkBlue = 0x840000;
inline constexpr COLORREF kGreen = 0x008000;
inline constexpr COLORREF kRed = 0x0000FF;

// The colour of the n-th line of a pane, by n modulo 6.
ZV_TEST_API COLORREF PaneLineColor(int n);

// A 1-pixel line in the colour from (x1, y1) to (x2, y2).
ZV_TEST_API void DrawSolidLine(CDC* dc, COLORREF colour, int x1, int y1, int x2, int y2);
// Dashes of 3 pixels with gaps of 3 from (x1, y1) towards (x2, y2), never past the end.
ZV_TEST_API void DrawDottedLine(CDC* dc, COLORREF colour, int x1, int y1, int x2, int y2);
// `rows` grey dotted lines, the first at `top`, evenly spaced down to `bottom` (excluded).
ZV_TEST_API void DrawDottedRows(CDC* dc, int rows, int left, int top, int right, int bottom);
// The value labels of `rows` rows of a scale from `min` (bottom) to `max` (top), right-aligned
// one pixel left of `left`; the bottom label only when `withBottom`.
ZV_TEST_API void DrawScaleLabels(CDC* dc, int rows, int left, int top, bool withBottom, int decimals, double min,
                                 double max, int height);
// Frame, dotted rows and scale of a pane below its caption margin; false (nothing drawn) when
// the pane is not taller than the margin.
ZV_TEST_API bool DrawPaneGrid(CDC* dc, const RECT& pane, bool withBottom, int decimals, double min, double max,
                              int rows, int margin);
// A pane's caption in magenta on white.
ZV_TEST_API void DrawPaneCaption(CDC* dc, int x, int y, const QString& text);

// The text of a scale value with `decimals` decimals; a value just below 0 that would read as
// "-0.00" reads as 0 (`zeroBand` times 10^-decimals is the width of that band).
ZV_TEST_API QString ScaleValueText(double value, int decimals, double zeroBand);

}  // namespace stockcharts
