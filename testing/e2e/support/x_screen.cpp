#include "x_screen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace e2e {

XScreen::XScreen() {
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  if (!screen) return;
  m_root = screen->root;
  m_area = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
  m_depth = screen->root_depth;
  m_ok = true;
}

XScreen::~XScreen() { xcb_disconnect(m_connection); }

QImage XScreen::Grab(const QRect& area) {
  // The root window's image holds every window shown over it, as the screen does.
  if (!m_ok || m_depth != 24 || area.isEmpty()) return {};
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(m_connection,
                          xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(area.x()),
                                        qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u),
                          nullptr);
  if (!reply) return {};
  QImage image;
  // A depth of 24 comes as 32-bit pixels 0x00RRGGBB in the machine's byte order.
  const int width = area.width();
  if (xcb_get_image_data_length(reply) == qsizetype(width) * area.height() * 4) {
    image = QImage(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < area.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::memcpy(line, data + qsizetype(y) * width * 4, size_t(width) * 4);
      for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
    }
  }
  free(reply);
  return image;
}

}  // namespace e2e
