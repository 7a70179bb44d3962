/*
 * Returns one static header, so the pointer stays valid throughout.
 */
#include "sources/frame_template.h"

namespace grabfilter {

const BitmapHeader* FrameTemplate() {
  static constexpr BitmapHeader kTemplate{504, 376, 24, 568512};
  return &kTemplate;
}

}  // namespace grabfilter
