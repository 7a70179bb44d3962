// The one picture size the H.264 codec component works in.
#pragma once

#include <cstddef>

namespace fauxcam {

inline constexpr int kCodecWidth = 320;
inline constexpr int kCodecHeight = 240;
// One picture in packed 24-bit RGB: 230,400 bytes.
inline constexpr std::size_t kRgbPictureBytes = std::size_t{kCodecWidth} * kCodecHeight * 3;

}  // namespace fauxcam
