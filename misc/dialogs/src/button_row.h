// The row of push buttons along the bottom of the dialogs: 70 by 24, the last one 7 from the
// right and 5 from the bottom of the client area, each earlier one 74 to the left of the next.
#pragma once

#include "port/types.h"

namespace sundrix::dialogs {

// The place of the button `fromRight` places left of the last one (0: the last one itself).
inline CRect RowButtonPlace(const CRect& client, int fromRight = 0) {
  const int shift = 74 * fromRight;
  return CRect(client.right - 77 - shift, client.bottom - 29, client.right - 7 - shift, client.bottom - 5);
}

}  // namespace sundrix::dialogs
