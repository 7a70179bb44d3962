// The head of an annotation arrow: a triangle of two 10-pixel barbs at 23 degrees either side
// of the line, in the single-precision arithmetic and truncation the tool has always drawn.
#pragma once

#include <optional>

#include "port/types.h"
#include "port/visibility.h"

namespace camera {

struct ArrowHeadPoints {
  CPoint tip;
  CPoint barb1;
  CPoint barb2;
};

// The head of the line from `start` to `tip` (window pixels, y downwards); none when the two
// points are equal.
ZV_TEST_API std::optional<ArrowHeadPoints> ArrowHead(CPoint start, CPoint tip);

}  // namespace camera
