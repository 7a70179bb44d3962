// What the X server shows: the screen's pixels as a user sees them, whichever window drew them
// and whatever stacks above it, where the probe's pictures are each window's own painting; and
// the titles of the windows it shows.
#pragma once

#include <QImage>
#include <QRect>
#include <QStringList>

struct xcb_connection_t;

namespace e2e {

class XScreen {
 public:
  // Connects to the display of $DISPLAY.
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  // False without a display.
  bool ok() const { return m_ok; }
  QRect Area() const { return m_area; }
  // The pixels of `area` (screen coordinates) as shown now; null when the server refused.
  QImage Grab(const QRect& area);
  // The titles of the shown top-level windows that no window manager has taken in (none runs).
  QStringList ShownTitles();

 private:
  xcb_connection_t* m_connection = nullptr;
  quint32 m_root = 0;
  QRect m_area;
  quint8 m_depth = 0;
  bool m_ok = false;
};

}  // namespace e2e
