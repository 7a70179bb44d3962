/*
 * Keeps the pictures in a fixed array where m_top is both the count and the next free slot, with
 * -1 instead of 0 for empty.
 */
#include "capture/undo_images.h"

namespace camera {

void UndoImages::Push(const QImage& before) {
  if (m_top == kDepth) {
    for (int i = 0; i + 1 < kDepth; ++i) m_slots[i] = m_slots[i + 1];
    m_top = kDepth - 1;
  }
  if (m_top == -1) m_top = 0;
  m_slots[m_top] = before.copy();
  ++m_top;
}

std::optional<QImage> UndoImages::Pop() {
  if (m_top == -1) return std::nullopt;
  QImage image = m_slots[m_top - 1];
  m_slots[m_top - 1] = QImage();
  --m_top;
  if (m_top == 0) m_top = -1;
  return image;
}

}  // namespace camera
