// Skinned scroll bars: every part of a bar (arrows, track, thumb, size box) is copied from
// slices of one skin bitmap. InitSkin loads the bitmap for the process; HandleCustomDraw
// answers a bar's custom-draw request; the slice tables are one pure function shared with
// the QScrollBar that lists and windows install (skin_scroll_bar.h).
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/ui/commctrl.h"
#include "port/ui/winuser.h"
#include "port/visibility.h"

class CDC;
class QImage;

// The custom-draw notification of a skinned scroll bar (code -4095).
inline constexpr UINT NM_COOLSB_CUSTOMDRAW = 0xFFFFF001;
// Part numbers.
inline constexpr UINT HTSCROLL_LEFT = 0;
inline constexpr UINT HTSCROLL_RIGHT = 1;
inline constexpr UINT HTSCROLL_PAGELEFT = 2;
inline constexpr UINT HTSCROLL_PAGERIGHT = 3;
inline constexpr UINT HTSCROLL_THUMB = 5;
// Bars (SB_HORZ and SB_VERT are the common controls' numbers).
inline constexpr int SB_BOTH = 3;

struct NMCSBCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  CDC* hdc = nullptr;
  RECT rect{};
  UINT uItem = 0;
  UINT uState = 0;
  UINT nBar = 0;
};

// Loads the skin bitmap (plain pixels, no key colour); each call replaces the previous one.
ZV_API void InitSkin(const QString& path);
// Paints the requested part from the skin; CDRF_SKIPDEFAULT when it did (or for the
// prepaint stage), CDRF_DODEFAULT for bars it does not know.
ZV_API LRESULT HandleCustomDraw(UINT unused, NMCSBCUSTOMDRAW* draw);
// Starts the skinned scroll bars for the process; nothing is needed beyond InitSkin here.
ZV_API void CoolSB_InitializeApp();

namespace lookkit {

// One copy: `source` of the skin bitmap stretched into `target`.
struct SkinPiece {
  CRect source;
  CRect target;
};

// The pieces that paint one part of a bar in `rect` (bar SB_HORZ, SB_VERT or SB_BOTH for the
// size box), in drawing order; empty for an unknown bar.
ZV_TEST_API std::vector<SkinPiece> ScrollBarPieces(UINT bar, UINT part, UINT state, const RECT& rect);
// The skin bitmap InitSkin loaded (null before).
const QImage& ScrollBarSkin();

}  // namespace lookkit
