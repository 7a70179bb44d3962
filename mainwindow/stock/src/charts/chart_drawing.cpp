// The shared drawing routines of the stock card's charts.
#include "charts/chart_drawing.h"

#include <algorithm>
#include <cmath>

#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

namespace stockcharts {

// Draws the pieces that charts have in common onto a device context. DrawPaneGrid is the entry for
// a whole pane: it draws the frame, then the dotted rows, then the scale labels, whose text comes
// from ScaleValueText. The line routines put the previous pen back, but the text and background
// colours set here stay changed for the caller.
COLORREF PaneLineColor(int n) {
  static constexpr COLORREF kColours[] = {kDarkBlue, kMagenta, kGrey, 0x000080, kGreen, 0xFFFF00};
  // Adding 6 keeps the index in range for negative n: -1 % 6 is -1, which becomes 5.
  return kColours[((n % 6) + 6) % 6];
}

void DrawSolidLine(CDC* dc, COLORREF colour, int x1, int y1, int x2, int y2) {
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  // The pen must be deselected before it is destroyed at the end of the scope.
  dc->SelectObject(old);
}

void DrawDottedLine(CDC* dc, COLORREF colour, int x1, int y1, int x2, int y2) {
  if (x2 < x1 || y2 < y1) return;  // drawn only towards the right and down
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  int x = x1;
  int y = y1;
  const auto advance = [&] {
    // Each axis stops at its own end. A horizontal line from 0 to 8 gets dashes 0-3 and 6-8.
    x = std::min(x + 3, x2);
    y = std::min(y + 3, y2);
  };
  while (x < x2 || y < y2) {
    dc->MoveTo(x, y);
    advance();
    dc->LineTo(x, y);
    advance();
  }
  dc->SelectObject(old);
}

void DrawDottedRows(CDC* dc, int rows, int left, int top, int right, int bottom) {
  if (bottom - top <= 0 || rows <= 0) return;
  for (int i = 0; i < rows; ++i) {
    // Multiplying before dividing spreads the remainder: 3 rows over 100 pixels start at 0, 33 and
    // 66.
    const int y = top + i * (bottom - top) / rows;
    DrawDottedLine(dc, kGrey, left, y, right, y);
  }
}

QString ScaleValueText(double value, int decimals, double zeroBand) {
  // With 2 decimals and a band of 0.6, -0.004 becomes 0, while -0.007 is kept and prints as -0.01.
  if (value < 0 && value > -zeroBand * std::pow(10.0, -decimals)) value = 0;
  return QString::asprintf("%.*f", decimals, value);
}

void DrawScaleLabels(CDC* dc, int rows, int left, int top, bool withBottom, int decimals, double min, double max,
                     int height) {
  if (rows <= 0) return;
  dc->SetTextColor(kGreen);
  for (int i = withBottom ? 0 : 1; i <= rows; ++i) {
    const QString text = ScaleValueText(min + (max - min) * i / rows, decimals, 0.6);
    const int x = left - dc->GetTextExtent(text).cx - 1;
    dc->TextOut(x, top + height * (rows - i) / rows - 7, text);
  }
}

bool DrawPaneGrid(CDC* dc, const RECT& pane, bool withBottom, int decimals, double min, double max, int rows,
                  int margin) {
  if (pane.bottom - pane.top <= margin) return false;
  dc->Draw3dRect(pane, kGrey, kGrey);
  const int top = pane.top + margin;
  DrawDottedRows(dc, rows, pane.left, top, pane.right, pane.bottom);
  dc->SetBkColor(kWhite);
  DrawScaleLabels(dc, rows, pane.left, top, withBottom, decimals, min, max, pane.bottom - top);
  return true;
}

void DrawPaneCaption(CDC* dc, int x, int y, const QString& text) {
  dc->SetBkColor(kWhite);
  dc->SetTextColor(kMagenta);
  dc->TextOut(x, y, text);
}

}  // namespace stockcharts
