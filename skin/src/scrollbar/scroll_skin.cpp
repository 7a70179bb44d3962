#include "lookkit/scroll_skin.h"

#include <array>

#include <QImage>

#include "port/ui/gdi.h"

namespace {

// A slice of the skin bitmap as (x, y, width, height).
struct Slice {
  int x, y, w, h;
  CRect Rect() const { return {x, y, x + w, y + h}; }
};
using SliceTable = std::array<Slice, 10>;

constexpr Slice kUnused{-1, -1, -1, -1};

// A bar's entries, by part number: the two arrows, the track (both page parts) and the thumb
// pieces (an end, a body, the grip, a body, an end; the vertical thumb uses only the ends and
// the first body); entry 4 has no slice.
using ThumbSlices = std::array<Slice, 5>;
constexpr SliceTable BarSlices(Slice backArrow, Slice forwardArrow, Slice track, const ThumbSlices& thumb) {
  return {backArrow, forwardArrow, track, track, kUnused, thumb[0], thumb[1], thumb[2], thumb[3], thumb[4]};
}

constexpr Slice kHorizontalTrack{0, 176, 1, 16};
constexpr ThumbSlices kHorizontalThumb{
    {{2, 80, 2, 16}, {2, 144, 3, 16}, {7, 144, 5, 16}, {2, 144, 3, 16}, {15, 112, 2, 16}}};
constexpr ThumbSlices kHorizontalHotThumb{
    {{18, 80, 2, 16}, {18, 144, 3, 16}, {23, 144, 5, 16}, {18, 144, 3, 16}, {31, 112, 2, 16}}};

// Indexed [state]: normal, hot, pressed (the pressed horizontal thumb looks normal).
constexpr std::array<SliceTable, 3> kHorizontal{{
    BarSlices({0, 32, 16, 16}, {0, 48, 16, 16}, kHorizontalTrack, kHorizontalThumb),
    BarSlices({16, 32, 16, 16}, {16, 48, 16, 16}, kHorizontalTrack, kHorizontalHotThumb),
    BarSlices({32, 32, 16, 16}, {32, 48, 16, 16}, kHorizontalTrack, kHorizontalThumb),
}};

constexpr Slice kVerticalTrack{0, 140, 14, 1};
constexpr std::array<SliceTable, 3> kVertical{{
    BarSlices({0, 0, 14, 14}, {0, 14, 14, 14}, kVerticalTrack,
              {{{0, 56, 14, 2}, {0, 80, 14, 10}, {0, 80, 14, 2}, {0, 80, 14, 3}, {0, 110, 14, 2}}}),
    BarSlices({14, 0, 14, 14}, {14, 14, 14, 14}, kVerticalTrack,
              {{{14, 56, 14, 2}, {14, 67, 14, 3}, {14, 80, 14, 10}, {14, 67, 14, 3}, {14, 110, 14, 2}}}),
    BarSlices({28, 0, 14, 14}, {28, 14, 14, 14}, kVerticalTrack,
              {{{28, 56, 14, 2}, {28, 67, 14, 3}, {28, 80, 14, 10}, {28, 67, 14, 3}, {28, 110, 14, 2}}}),
}};

constexpr Slice kSizeBox{0, 192, 14, 14};

QImage& Skin() {
  static QImage image;
  return image;
}

int StateIndex(UINT state) {
  if (state == CDIS_HOT) return 1;
  if (state == CDIS_SELECTED) return 2;
  return 0;
}

CRect Box(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

}  // namespace

void InitSkin(const QString& path) { Skin() = port::ui::LoadImage(path, std::nullopt); }

void CoolSB_InitializeApp() {}

namespace lookkit {

const QImage& ScrollBarSkin() { return Skin(); }

std::vector<SkinPiece> ScrollBarPieces(UINT bar, UINT part, UINT state, const RECT& rect) {
  const CRect r(rect);
  if (bar == SB_BOTH) return {{kSizeBox.Rect(), r}};
  if (bar != SB_HORZ && bar != SB_VERT) return {};
  const SliceTable& table = (bar == SB_HORZ ? kHorizontal : kVertical)[StateIndex(state)];
  if (part >= table.size()) return {};
  if (part != HTSCROLL_THUMB) return {{table[part].Rect(), r}};

  const int w = r.Width();
  const int h = r.Height();
  if (bar == SB_VERT)
    return {{table[5].Rect(), Box(r.left, r.top, w, 2)},
            {table[6].Rect(), Box(r.left, r.top + 2, w, h - 2)},
            {table[9].Rect(), Box(r.left, r.bottom - 2, w, 2)}};
  // The horizontal thumb: two ends, two bodies and a grip, overlapping by two pixels.
  const int half = (w - 13) / 2;
  return {{table[5].Rect(), Box(r.left, r.top, 2, h)},
          {table[6].Rect(), Box(r.left + 2, r.top, half, h)},
          {table[7].Rect(), Box(r.left + half, r.top, 10, h)},
          {table[8].Rect(), Box(r.left + half + 10, r.top, (w - 8) / 2 + 3, h)},
          {table[9].Rect(), Box(r.right - 2, r.top, 2, h)}};
}

}  // namespace lookkit

LRESULT HandleCustomDraw(UINT, NMCSBCUSTOMDRAW* draw) {
  if (!draw) return CDRF_DODEFAULT;
  if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_SKIPDEFAULT;
  if (draw->nBar != SB_HORZ && draw->nBar != SB_VERT && draw->nBar != SB_BOTH) return CDRF_DODEFAULT;
  if (draw->hdc && !Skin().isNull())
    for (const lookkit::SkinPiece& piece : lookkit::ScrollBarPieces(draw->nBar, draw->uItem, draw->uState, draw->rect))
      if (!piece.target.IsRectEmpty()) draw->hdc->DrawImage(piece.target, Skin(), piece.source);
  return CDRF_SKIPDEFAULT;
}
