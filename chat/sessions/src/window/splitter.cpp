#include "window/splitter.h"

#include <algorithm>

namespace talkpane {

bool InputSplitter::InStrip(POINT point, const RECT& quickbarRow) {
  return point.x > quickbarRow.left && point.x < quickbarRow.right && point.y >= quickbarRow.top - 1 &&
         point.y < quickbarRow.top + 4;
}

std::optional<int> InputSplitter::RestoreInput(int viewHeight) {
  if (viewHeight < kCollapsedView) return kRestoredInput;
  return std::nullopt;
}

bool InputSplitter::Press(bool inStrip, int y) {
  if (!inStrip) return false;
  m_dragging = true;
  m_lastY = y;
  return true;
}

std::optional<int> InputSplitter::Move(int y, int inputFrameHeight, int viewHeight) {
  if (!m_dragging || y == m_lastY) return std::nullopt;
  // Both panes keep kMinPane: the step is cut where either would become lower.
  const int grow = std::clamp(m_lastY - y, kMinPane - inputFrameHeight, std::max(0, viewHeight - kMinPane));
  const int height = inputFrameHeight + grow;
  if (height < kMinPane || grow == 0) return std::nullopt;
  m_lastY = y;
  return height;
}

}  // namespace talkpane
