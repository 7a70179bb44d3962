// The controls' vertical scroll bar: Lookkit's skinned bar, hot-tracked, 14 pixels wide with
// 14-pixel arrows and a thumb of at least 14 pixels. The scroll-bar skin loads on first use.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

class QScrollBar;
class QWidget;
struct NMHDR;

namespace widgetry {

// Loads "public\scrollbar\sbskin.bmp" of the skin folder the first time it is called.
void EnsureScrollBarSkin();
ZV_API QScrollBar* CreateSkinBar(QWidget* parent);
// Fits a list's skinned bar to content `contentHeight` high seen through a page `pageHeight`
// high, stepping `step` a line: shown along the right edge of its parent as high as the page
// when the content is more than one pixel taller than the page, else hidden. The caller keeps
// the bar's position (and blocks its signals where the fit must not scroll). True when shown.
ZV_API bool FitSkinBar(QScrollBar& bar, int contentHeight, int pageHeight, int step);
// Answers a skinned bar's custom-draw notification (code -4095) with Lookkit's drawing;
// false for any other notification.
ZV_API bool ForwardScrollCustomDraw(NMHDR* header, LRESULT* result);

}  // namespace widgetry
