// The seven columns that the question list draws under the list header: widths in pixels.
#pragma once

#include <array>

namespace homedeck::questions {

inline constexpr int kQuestionColumnCount = 7;
inline constexpr std::array<int, kQuestionColumnCount> kQuestionColumnWidths{130, 60, 60, 260, 180, 130, 110};
inline constexpr int kDescriptionColumn = 3;
inline constexpr int kResultColumn = 4;

}  // namespace homedeck::questions
