// The black frame, 3 pixels wide, that marks the window being picked in the region dialog: a
// frameless window of its own around the picked one, so that the picked window's picture is
// left as it is.
#pragma once

#include <memory>

#include <QRect>

class QWidget;

namespace fauxcam {

class PickedWindowFrame {
 public:
  static constexpr int kWidth = 3;

  PickedWindowFrame();
  ~PickedWindowFrame();
  PickedWindowFrame(const PickedWindowFrame&) = delete;
  PickedWindowFrame& operator=(const PickedWindowFrame&) = delete;

  // Frames the area (screen coordinates) from outside.
  void Show(const QRect& window);
  void Hide();
  // Tests: the frame's own window.
  [[nodiscard]] const QWidget& Widget() const { return *m_widget; }

 private:
  std::unique_ptr<QWidget> m_widget;
};

}  // namespace fauxcam
