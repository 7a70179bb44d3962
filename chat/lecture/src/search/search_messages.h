// The member search box's message to its parent (the right panel), and back to the box.
#pragma once

#include "port/types.h"

namespace lecture {

// Box → parent: (0, 0) the edit lost the focus; (text, 1) search for the text (wParam a
// NUL-terminated UTF-16 text, valid during the call); (0, 2) the text became empty; (0, 3)
// the magnifier was pressed. Anyone → box: (text, 0) search for the text as if typed.
inline constexpr UINT kMsgMemberSearch = 1127;
inline constexpr LPARAM kSearchFocusLost = 0;
inline constexpr LPARAM kSearchText = 1;
inline constexpr LPARAM kSearchEmptied = 2;
inline constexpr LPARAM kSearchMagnifier = 3;

inline constexpr UINT kSearchBoxId = 5026;
inline constexpr UINT kSearchEditId = 6007;
inline constexpr UINT kSearchClearId = 6020;
inline constexpr UINT kSearchEnterId = 6002;
inline constexpr UINT kSearchMagnifierId = 6017;

}  // namespace lecture
