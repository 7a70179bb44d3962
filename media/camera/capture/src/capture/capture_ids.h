// The numbers the capture window and its helpers agree on: messages, menu and toolbar
// commands, control identifiers.
#pragma once

#include "port/types.h"

namespace camera {

// Sent by the selection tracker before it changes what it drew: wParam the area to restore
// (RECT*), lParam the new selection (RECT*) or 0.
inline constexpr UINT kRestoreAreaMessage = 0x14E1;

// The right-click menu.
inline constexpr UINT kMenuRectangle = 1000;
inline constexpr UINT kMenuEllipse = 1001;
inline constexpr UINT kMenuText = 1002;
inline constexpr UINT kMenuArrow = 1003;
inline constexpr UINT kMenuUndo = 1004;
inline constexpr UINT kMenuReset = 1005;
inline constexpr UINT kMenuCopy = 1006;
inline constexpr UINT kMenuSave = 1007;
inline constexpr UINT kMenuToolBar = 1008;
inline constexpr UINT kMenuExit = 1009;

// The toolbar's buttons.
inline constexpr UINT kToolRectangle = 34001;
inline constexpr UINT kToolEllipse = 34002;
inline constexpr UINT kToolText = 34003;
inline constexpr UINT kToolArrow = 34004;
inline constexpr UINT kToolGap1 = 34005;
inline constexpr UINT kToolUndo = 34006;
inline constexpr UINT kToolSave = 34007;
inline constexpr UINT kToolGap2 = 34008;
inline constexpr UINT kToolExit = 34009;
inline constexpr UINT kToolFinish = 34010;

// Controls of the capture window and of the drawing-options panel.
inline constexpr UINT kSizeLabelId = 48;
inline constexpr UINT kTextBoxId = 57;
inline constexpr UINT kFocusTargetId = 59;
inline constexpr UINT kFontSizeListId = 53;
inline constexpr UINT kPanelFocusTargetId = 55;

// Drawing tools of the capture window.
enum DrawTool : int { kNoTool = 0, kArrowTool = 1, kEllipseTool = 2, kRectangleTool = 3, kTextTool = 4 };

}  // namespace camera
