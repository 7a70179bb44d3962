/*
 * Lets the user drag the edge between message view and input box. HeaderAndStripHit reports the
 * strip as caption, so a press there arrives as a non-client message, which SplitterMouse passes
 * to InputSplitter. That class only computes heights from the drag state; SplitterMouse applies
 * them to the input frame and runs the layout again.
 */
#include "window/splitter.h"

#include <algorithm>

#include <QWidget>

#include "lookkit/layout.h"
#include "port/ui/wnd.h"

namespace talkpane {

// With the row's top at 100 the strip takes y from 99 to 103; the row's left and right edges
// themselves are outside.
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

// Moving up makes the input taller. From y 300 to 290 with an input of 100 and a view of 45, the
// wanted 10 is cut to 5, as the view may only shrink to 40, and the result is 105.
std::optional<int> InputSplitter::Move(int y, int inputFrameHeight, int viewHeight) {
  if (!m_dragging || y == m_lastY) return std::nullopt;
  // Both panes keep kMinPane: the step is cut where either would become lower.
  const int grow = std::clamp(m_lastY - y, kMinPane - inputFrameHeight, std::max(0, viewHeight - kMinPane));
  const int height = inputFrameHeight + grow;
  // A step that changes nothing leaves m_lastY alone, so a pointer pushed past the limit must come
  // back to where it was stopped before the edge follows again.
  if (height < kMinPane || grow == 0) return std::nullopt;
  m_lastY = y;
  return height;
}

}  // namespace talkpane

namespace talkpane {
namespace {

CRect RectOf(const CIFrame& frame) {
  CRect rect;
  frame.get_rect(rect);
  return rect;
}

void SetInputHeight(CIFrame& inputFrame, int height, CLayoutPanel& layout) {
  SIZE input;
  inputFrame.get_size(input);
  input.cy = height;
  inputFrame.put_size(input);
  (void)layout.Layout();
}

}  // namespace

bool SplitterMouse(InputSplitter& splitter, UINT message, POINT point, const SplitterFrames& frames, CWnd& window,
                   CLayoutPanel& layout) {
  const bool inStrip = InputSplitter::InStrip(point, RectOf(frames.quickbarRow));
  switch (message) {
    case WM_MOUSEMOVE: {
      splitter.Hover(inStrip);
      if (QWidget* w = window.Widget()) {
        // Hovered also holds during a drag, so the size cursor stays when the pointer outruns the
        // strip.
        if (splitter.Hovered())
          w->setCursor(Qt::SizeVerCursor);
        else
          w->unsetCursor();
      }
      if (!splitter.Dragging()) return false;
      SIZE input;
      frames.inputFrame.get_size(input);
      if (const auto height = splitter.Move(int(point.y), int(input.cy), RectOf(frames.viewFrame).Height())) {
        SetInputHeight(frames.inputFrame, *height, layout);
        window.Invalidate();
      }
      return true;
    }
    case WM_NCLBUTTONDOWN:
      return splitter.Press(inStrip, int(point.y));
    case WM_NCLBUTTONUP:
    // The button may be released over the strip or over the client area, and either must end the
    // drag.
    case WM_LBUTTONUP:
      if (!splitter.Dragging()) return false;
      splitter.Release();
      if (const auto restored = InputSplitter::RestoreInput(RectOf(frames.viewFrame).Height()))
        SetInputHeight(frames.inputFrame, *restored, layout);
      return true;
    default:
      return false;
  }
}

LRESULT HeaderAndStripHit(CWnd& window, LRESULT baseHit, POINT screen, int headerHeight, const RECT& quickbarRow) {
  // Borders and other non-client answers of the frame pass through unchanged; only client points
  // are reinterpreted.
  if (baseHit != HTCLIENT) return baseHit;
  CPoint point = screen;
  window.ScreenToClient(&point);
  if (point.y < headerHeight || InputSplitter::InStrip(point, quickbarRow)) return HTCAPTION;
  return HTCLIENT;
}

}  // namespace talkpane
