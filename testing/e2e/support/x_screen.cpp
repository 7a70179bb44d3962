/*
 * Reads the screen back from the X server over its own xcb connection, which lives as long as the
 * object. The constructor records the root window, its size and its depth; m_ok turns true only
 * after that, and both queries return empty without it. Each query waits for its replies and drops
 * error details, so a refused request shows up as a null reply.
 */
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

// Runs for a failed connection too: xcb_connect never returns null, and its error object must also
// be released here.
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
  // A 10 by 2 area needs 80 bytes; with any other length the image stays null.
  if (xcb_get_image_data_length(reply) == qsizetype(width) * area.height() * 4) {
    image = QImage(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < area.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::memcpy(line, data + qsizetype(y) * width * 4, size_t(width) * 4);
      // The server leaves the top byte unspecified, while Format_RGB32 expects 0xff there:
      // 0x00336699 becomes 0xff336699.
      for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
    }
  }
  free(reply);
  return image;
}

QStringList XScreen::ShownTitles() {
  if (!m_ok) return {};
  const auto atom = [this](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
  };
  const xcb_atom_t title = atom("_NET_WM_NAME");
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  QStringList titles;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree);
  // Children come bottom to top in stacking order, and so do the titles.
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
    // A window destroyed since the tree was read gives no attributes and counts as not shown.
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!shown) continue;
    // The length counts 32-bit units, so at most 4096 bytes are read. A property of another type
    // yields no value, and the window is skipped.
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, children[i], title, utf8, 0, 1024), nullptr);
    if (name && xcb_get_property_value_length(name) > 0)
      titles << QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                  xcb_get_property_value_length(name));
    free(name);
  }
  free(tree);
  return titles;
}

}  // namespace e2e
