// Where the device context's text calls put what they draw while a window paints.
#pragma once

#include <vector>

#include "port/ui/drawn_texts.h"

namespace port::ui {

// The list of the paint under way, null when nothing is kept.
std::vector<DrawnText>* DrawnTextSink();

// For the life of a window's paint, the texts drawn go to `target` (emptied first) when
// recording is on. Paints may nest; the outer paint's list comes back afterwards.
class DrawnTextScope {
 public:
  explicit DrawnTextScope(std::vector<DrawnText>& target);
  ~DrawnTextScope();
  DrawnTextScope(const DrawnTextScope&) = delete;
  DrawnTextScope& operator=(const DrawnTextScope&) = delete;

 private:
  std::vector<DrawnText>* m_previous;
};

}  // namespace port::ui
