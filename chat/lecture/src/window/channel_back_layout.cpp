/*
 * Pure geometry for the group window's background, with no drawing or window access. The state of
 * the right panel picks a variant; the variant and the natural sizes of its bitmaps then give the
 * rectangle of each piece, and the splitter band is worked out separately from the client
 * rectangle.
 */
#include "window/channel_back_layout.h"

namespace talkpane {

// The order of the tests matters: a hidden panel wins over everything, and a record page wins over
// the session type. The file page is looked at only for session types other than 0 and 2.
BackVariant ChooseBackVariant(bool panelHidden, bool recordPage, LONG sessionType, bool filePageVisible) {
  if (panelHidden) return BackVariant::kShort;
  if (recordPage) return BackVariant::kLong;
  if (sessionType == 0 || sessionType == 2) return BackVariant::kDefault;
  return filePageVisible ? BackVariant::kFile : BackVariant::kList;
}

std::vector<PlacedPiece> LayOutBack(BackVariant variant, const BackSizes& s, int w, int h) {
  const bool shortSet = variant == BackVariant::kShort;
  const bool wide = variant == BackVariant::kLong || variant == BackVariant::kFile;
  // How far up from the bottom the left edge stops.
  LONG leftStop = s.defaultBottomRight.cy;
  if (wide) leftStop = s.bottomRight.cy;
  if (variant == BackVariant::kList) leftStop = s.bottomLeft.cy;
  const LONG rightBottom = h - (shortSet ? s.defaultBottomRight.cy : s.bottomRight.cy);
  LONG centreRight = w - s.right.cx;
  // The centre comes last in the drawing order, so here it covers the right edge where they
  // overlap, all but the last pixel column.
  if (shortSet || variant == BackVariant::kList) centreRight = w - 1;
  if (wide) centreRight = w - s.topRight.cx;
  return {
      {BackPiece::kTopLeft, CRect(0, 0, s.topLeft.cx, s.topLeft.cy)},
      {BackPiece::kBottomLeft, CRect(0, h - s.bottomLeft.cy, s.bottomLeft.cx, h)},
      {BackPiece::kTopRight, CRect(w - s.topRight.cx, 0, w, s.topRight.cy)},
      {BackPiece::kBottomRight, CRect(w - s.bottomRight.cx, h - s.bottomRight.cy, w, h)},
      {BackPiece::kLeft, CRect(0, s.topRight.cy, s.left.cx, h - leftStop + 1)},
      {BackPiece::kRight, CRect(w - s.right.cx, s.topRight.cy, w, rightBottom)},
      {BackPiece::kTop, CRect(s.topLeft.cx, 0, w - s.topRight.cx, s.top.cy)},
      {BackPiece::kBottom, CRect(s.bottomLeft.cx, h - s.bottom.cy, w - s.bottomRight.cx, h)},
      {BackPiece::kCentre, CRect(s.left.cx, s.topLeft.cy, centreRight, h - s.bottomLeft.cy)},
  };
}

std::optional<CRect> SplitterBand(BackVariant variant, bool panelShown, const CRect& client) {
  if (variant == BackVariant::kFile || variant == BackVariant::kDefault) return std::nullopt;
  // With the panel shown in a client of 800 by 600, right is 539, so the band spans 532 to 539
  // across and 83 to 599 down.
  const LONG right = panelShown ? client.right - 261 : client.right - 1;
  return CRect(right - 7, 83, right, 83 + client.bottom - 84);
}

}  // namespace talkpane
