// The pale background the find, join and group notice dialogs paint behind their text and links.
#pragma once

#include "port/types.h"

namespace sundrix::dialogs {

inline constexpr COLORREF kDialogBackground = RGB(240, 250, 252);

}  // namespace sundrix::dialogs
