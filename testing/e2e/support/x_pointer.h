// The X server's own pointer, moved and pressed through its XTEST extension: input that
// reaches the client as a user's mouse does. The server picks the window under the pointer,
// applies grabs and sends motion with the button state, where the probe's input goes straight
// to one widget.
#pragma once

#include <QPoint>
#include <QRect>

struct xcb_connection_t;

namespace e2e {

class XPointer {
 public:
  // Connects to the display of $DISPLAY.
  XPointer();
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  // False without a display or without the extension.
  bool ok() const { return m_ok; }
  // The screen, and the top-level window the pointer is over (empty over none): a window
  // the client shows takes the pointer only once the server shows it.
  QRect Screen() const { return m_screen; }
  QRect WindowUnderPointer();
  // Each returns once the server has taken the input. Buttons: 1 left, 3 right.
  void MoveTo(QPoint screen);
  void Press(int button);
  void Release(int button);
  // Moves to `screen` and clicks the left button there.
  void Click(QPoint screen);
  // Moves from `from` to `to` in `steps` moves with the left button held, as a hand drags;
  // the button stays down.
  void DragHeld(QPoint from, QPoint to, int steps);

 private:
  void Fake(quint8 type, quint8 detail, QPoint at);

  xcb_connection_t* m_connection = nullptr;
  quint32 m_root = 0;
  QRect m_screen;
  bool m_ok = false;
};

}  // namespace e2e
