// The window messages with which the controls talk to their owners and to each other. Text
// arguments are valid only during the call.
#pragma once

#include "port/types.h"

namespace widgetry {

// Select box → parent: wParam the typed text (or 0), lParam the search kind (mode + 3), 2
// when the text became empty, 0 when the edit lost the focus. Anyone → box: search wParam.
inline constexpr UINT kMsgSelectSearch = 1126;
// Search result window → message window when a row is picked (wParam row text, lParam id).
inline constexpr UINT kMsgPickBuddy = 1130;
inline constexpr UINT kMsgPickGroup = 1131;
inline constexpr UINT kMsgPickStock = 1132;  // wParam folder id, lParam stock index
inline constexpr UINT kMsgPickMember = 1133;
inline constexpr UINT kMsgPickDiscussion = 1135;
// Edits → result window: a navigation key (wParam 13, 38 or 40) and a wheel turn (wParam
// the signed delta).
inline constexpr UINT kMsgSearchKey = 1133;
inline constexpr UINT kMsgSearchWheel = 1134;

// Own-stock search list control → its parent.
inline constexpr UINT kMsgListFocusLost = 1025;  // wParam the CWnd* taking the focus, or 0
inline constexpr UINT kMsgListEnter = 1029;
inline constexpr UINT kMsgListClick = 1030;  // wParam the row
// Own-stock search edit → its control.
inline constexpr UINT kMsgStockTextChanged = 1026;
inline constexpr UINT kMsgStockKey = 1027;  // wParam 13, 27, 38 or 40
inline constexpr UINT kMsgStockFocusLost = 1028;
inline constexpr UINT kMsgStockWheel = 1031;  // wParam the signed delta
inline constexpr UINT kMsgStockConfirmFocus = 1047;

// Own-stock tab button → its parent.
inline constexpr UINT kMsgTabPushed = 1040;      // posted: wParam data, lParam the button
inline constexpr UINT kMsgTabRightClick = 1041;  // wParam the button, lParam the POINT*
inline constexpr UINT kMsgTabRenamed = 1042;     // wParam the QString* name, lParam the button
inline constexpr UINT kMsgTabRightDown = 1043;   // wParam the button, lParam the POINT*

// Web page control → its message window: wParam the address (const QString*), lParam the
// control.
inline constexpr UINT kMsgBeforeNavigate = 1324;
inline constexpr UINT kMsgDocumentComplete = 1325;

}  // namespace widgetry
