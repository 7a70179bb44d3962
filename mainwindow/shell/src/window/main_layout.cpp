// The main window's geometry.
#include "window/main_layout.h"

#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

namespace homedeck::layout {

namespace {

// The collapsed window stretches the box to the client's right edge less the inset; the lower
// place moves it from 143 to 169, keeping its height of 18.
CRect SearchPlace(const CRect& client, bool collapsed, int collapsedInset, bool lower) {
  CRect box = kSearchRect;
  if (collapsed) box.right = client.right - collapsedInset;
  if (lower) box.OffsetRect(0, 26);
  return box;
}

// Collapsed, the last 7 pixels are left for the toggle strip, so a client 272 wide gives 265, the
// same as the fixed column width.
LONG ColumnRight(const CRect& client, bool collapsed) { return collapsed ? client.right - 7 : kLeftColumnWidth; }

}  // namespace

MainLayout ComputeLayout(const CRect& client, bool collapsed, bool contactTab, const CRect& tabs,
                         bool questionHasText) {
  const LONG L = client.left;
  const LONG T = client.top;
  const LONG R = client.right;
  const LONG B = client.bottom;
  MainLayout out;
  out.menu = CRect(CPoint(8, B - 31), CSize(26, 26));
  const auto tool = [B](LONG x) { return CRect(CPoint(x, B - 33), CSize(28, 28)); };
  out.webSite = tool(40);
  out.settings = tool(74);
  out.messageManager = tool(108);
  out.createGroup = tool(142);
  out.find = tool(176);
  out.questionBox = questionHasText ? CRect(10, 79, 47, 101) : CRect(10, 79, 34, 101);

  const LONG top = T + (contactTab ? 20 : 0);
  out.panelArea = CRect(L, top, ColumnRight(client, collapsed), B);

  out.mainTabs = collapsed ? CRect(tabs.left, tabs.top, R - 36, tabs.bottom) : kMainTabRect;
  // Takes its place from mainTabs, which must be set first: it sits directly to the right of the
  // tabs, from 236 to 264 when expanded.
  out.groupHall = CRect(out.mainTabs.right, out.mainTabs.top, out.mainTabs.right + 28, out.mainTabs.bottom);
  out.searchBox = SearchPlace(client, collapsed, 19, contactTab);

  // The toggle is centred in the band between T + 102 and B - 40.
  if (collapsed) {
    // For a client 566 high with top 0, gap is 373 / 2 = 186 and the strip runs from 288 to 340.
    // The 153 is the 102 above plus a height of 51; an odd difference loses its half in the
    // division and makes the strip 52 high.
    const LONG gap = (B - 40 - T - 153) / 2;
    out.toggle = CRect(R - 7, T + gap + 102, R, B - 40 - gap);
  } else {
    const LONG gap = (B - 40 - T - 155) / 2;
    // The strip fills the 7 pixels between the left column and the stock panel, which begins at
    // 272.
    out.toggle = CRect(L + kLeftColumnWidth, T + gap + 104, L + kLeftColumnWidth + 7, B - 40 - gap);
    out.stockPanel = CRect(L + kRightColumnLeft, T + 102, R - 1, B - 40);
  }
  return out;
}

// Uses its own offsets, 21 and 12, where ComputeLayout has 20 and 19, so the two do not give
// identical places.
TabPlaces TabSwitchPlaces(const CRect& client, bool collapsed, bool contactTab) {
  return {CRect(client.left, client.top + (contactTab ? 21 : 0), ColumnRight(client, collapsed), client.bottom),
          SearchPlace(client, collapsed, 12, contactTab)};
}

// With a card 250 wide, a window at left 300 puts the card at 50; a window at left 200 or exactly
// 250 puts it at the window's right edge.
CRect OwnCardPlace(const CRect& window, CSize card, LONG headTop) {
  const LONG left = window.left > card.cx ? window.left - card.cx : window.right;
  return CRect(CPoint(left, headTop), card);
}

CSize MinimumTrackSize(bool collapsed) { return {collapsed ? kRightColumnLeft : 471, 546}; }

// The value 4 has no key and gives an empty string like other unlisted values.
QString StatusTextKey(WORD status) {
  switch (status) {
    case 0:
      return u"OffLine"_s;
    case 1:
      return u"OnLine"_s;
    case 2:
      return u"Busy"_s;
    case 3:
      return u"Away"_s;
    case 5:
      return u"Invisible"_s;
    default:
      return {};
  }
}

}  // namespace homedeck::layout
