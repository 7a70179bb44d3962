// One side's undo stack of the annotation: up to four whole pictures taken before a shape;
// a fifth push drops the oldest.
#pragma once

#include <array>
#include <optional>

#include <QImage>

#include "port/visibility.h"

namespace camera {

class ZV_TEST_API UndoImages {
 public:
  static constexpr int kDepth = 4;

  // Stores a copy of `before` on top, shifting the oldest out when the stack is full.
  void Push(const QImage& before);
  // The newest picture, taken off the stack; none when it is empty.
  std::optional<QImage> Pop();
  void clear() { m_top = -1; }
  // -1 when empty, else the number of pictures held.
  int Top() const { return m_top; }

 private:
  std::array<QImage, kDepth> m_slots;
  int m_top = -1;
};

}  // namespace camera
