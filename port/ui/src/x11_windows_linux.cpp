/*
 * Finds the application window under the mouse pointer and gives a window's rectangle in Qt's
 * screen coordinates. Both functions ask the X server over Qt's own connection and wait for each
 * reply. A failed request or a missing connection ends in 0 or an empty rectangle, as windows of
 * other programs can vanish between two requests.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <xcb/xcb.h>

#include "port/ui/x11_windows.h"

namespace port::ui {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
// xcb replies are allocated with malloc, so they must be released with free, not delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Qt's own connection; null off X11.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  // The 1 asks for an existing atom only: a name no client has interned gives XCB_ATOM_NONE
  // instead of a new atom.
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  // A length of 0 fetches no data, since the reply's type is enough: it is None when the window
  // lacks the property.
  const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
  return reply && reply->type != XCB_ATOM_NONE;
}

// The application's window inside a frame: the first window, breadth first, that the window
// manager marked with WM_STATE; the frame itself when none is marked (no window manager).
xcb_window_t ClientWindow(xcb_connection_t* connection, xcb_window_t frame) {
  constexpr std::size_t kMostLooked = 256;
  const xcb_atom_t wmState = Atom(connection, "WM_STATE");
  // If the atom does not exist, no window can carry the property, and the search is spared.
  if (wmState == XCB_ATOM_NONE) return frame;
  std::vector<xcb_window_t> queue{frame};
  // The queue grows while it is walked, so it is indexed rather than iterated. The limit bounds
  // the waiting, as a window can cost two round trips.
  for (std::size_t at = 0; at < queue.size() && at < kMostLooked; ++at) {
    if (HasProperty(connection, queue[at], wmState)) return queue[at];
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, queue[at]), nullptr));
    // The window may be gone by now; the others in the queue are still looked at.
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    queue.insert(queue.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  return frame;
}

}  // namespace

WId TopLevelWindowUnderPointer() {
  xcb_connection_t* connection = Connection();
  if (!connection) return 0;
  const ReplyPtr<xcb_query_pointer_reply_t> pointer(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, RootWindow(connection)), nullptr));
  // The child is the root's direct child under the pointer, usually the window manager's frame,
  // and None over the bare root.
  if (!pointer || pointer->child == XCB_WINDOW_NONE) return 0;
  return WId(ClientWindow(connection, pointer->child));
}

QRect WindowScreenRect(WId window) {
  xcb_connection_t* connection = Connection();
  if (!connection || !window) return {};
  const auto id = xcb_window_t(window);
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  if (!geometry) return {};
  // The geometry's own position is relative to the parent window, so the window's corner (0, 0) is
  // translated to the root instead.
  const ReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, id, RootWindow(connection), 0, 0), nullptr));
  if (!origin) return {};
  // X11 counts device pixels; Qt's screen coordinates are scaled by the screen's ratio.
  const qreal ratio = qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1.0;
  // With a ratio of 2, an 800 × 600 window at (300, 100) becomes 400 × 300 at (150, 50).
  return QRectF(origin->dst_x / ratio, origin->dst_y / ratio, geometry->width / ratio, geometry->height / ratio)
      .toRect();
}

}  // namespace port::ui
