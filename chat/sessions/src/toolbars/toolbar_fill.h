// The steps the session and group toolbars share when they fill themselves.
#pragma once

#include <span>

#include "port/types.h"

class CDORToolBarCtrl;
class CWnd;

namespace talkpane {

struct ToolButton;

inline constexpr UINT kToolBarId = 59412;
// Owner-drawn style bits and WS_CHILD | WS_VISIBLE.
inline constexpr DWORD kToolBarStyle = 0x0050A852;
inline constexpr DWORD kToolBarWindowStyle = 0x50000000;
// The pictures of the session and group toolbars.
inline constexpr int kToolPictureWidth = 39;
inline constexpr int kToolPictureHeight = 38;

// Adds the buttons with their flags, texts (in button order) and tips, read through their
// text keys. False when the toolbar refuses the buttons.
bool AddToolButtons(CDORToolBarCtrl& bar, std::span<const ToolButton> buttons);
// No start margins, no intervals between buttons.
void SetToolSpacing(CDORToolBarCtrl& bar);
// Text colour RGB(1, 70, 105) for every button, no client edge, no button colours.
void ApplyToolColours(CDORToolBarCtrl& bar);
// Creates the bar in the window with the toolbars' style and id.
bool CreateToolBar(CDORToolBarCtrl& bar, CWnd* parent, const RECT& rect);
// The control library's shared chevron pictures.
void UseSharedChevron(CDORToolBarCtrl& bar);

}  // namespace talkpane
