// The picture format the BMP source delivers: the header of its bitmap template, a black
// 504x376 bottom-up 24-bit BI_RGB picture. Only the header is used.
#pragma once

#include "port/types.h"

namespace grabfilter {

struct BitmapHeader {
  LONG width = 0;
  LONG height = 0;  // positive: bottom-up rows
  WORD bitCount = 0;
  DWORD sizeImage = 0;

  // Rows padded to 4 bytes, as a DIB stores them.
  [[nodiscard]] DWORD ImageBytes() const {
    const LONG rows = height < 0 ? -height : height;
    return DWORD(((width * bitCount + 31) / 32) * 4 * rows);
  }
};

// The template's header; null when it cannot be had.
const BitmapHeader* FrameTemplate();

}  // namespace grabfilter
