// Where the hover cards go beside their anchor (screen coordinates), on the screen that holds
// the anchor.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::cards {

// The geometry of the screen holding the anchor's centre; the primary screen when none does.
ZV_TEST_API CRect ScreenOf(const CRect& anchor);

// Contact card of the main window: left of the anchor when there is room on the screen, else
// right of it; at `top`, moved up so that it ends at the screen's bottom edge.
ZV_TEST_API CPoint MainCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor);
// Contact card of the chat windows: right of the anchor when there is room, else left of it;
// at `top` unless that passes 50 pixels above the screen's bottom edge.
ZV_TEST_API CPoint ChatCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor);
// Group card: beside the anchor as the main window's contact card, always at `top`.
ZV_TEST_API CPoint GroupCardPosition(const CRect& screen, CSize card, int top, const CRect& anchor);

}  // namespace homedeck::cards
