/*
 * Drives the X server's pointer through the XTEST extension, over an xcb connection of its own.
 * Moves, presses and releases all pass through Fake(), which builds the request by hand and waits
 * until the server has handled it. Buttons act where the last move left the pointer, so a move has
 * to come first. Without a connection or the extension, input does nothing and the window query
 * gives an empty rectangle.
 */
#include "x_pointer.h"

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace e2e {
namespace {

// The extension's FakeInput request (minor opcode 2), laid out as the protocol sends it.
xcb_extension_t g_xtest = {"XTEST", 0};
constexpr quint8 kFakeInput = 2;
struct FakeInputRequest {
  quint8 majorOpcode;
  quint8 minorOpcode;
  quint16 length;
  quint8 type;
  quint8 detail;
  quint8 pad0[2];
  quint32 time;
  xcb_window_t root;
  quint8 pad1[8];
  qint16 rootX;
  qint16 rootY;
  quint8 pad2[7];
  quint8 deviceId;
};
// The protocol counts request lengths in units of 4 bytes, here 9; padding added by the compiler
// would shift the fields the server reads.
static_assert(sizeof(FakeInputRequest) == 36);

}  // namespace

XPointer::XPointer() {
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &g_xtest);
  if (!screen || !extension || !extension->present) return;
  m_root = screen->root;
  m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
  m_ok = true;
}

XPointer::~XPointer() { xcb_disconnect(m_connection); }

void XPointer::Fake(quint8 type, quint8 detail, QPoint at) {
  if (!m_ok) return;
  FakeInputRequest request;
  // Zero also serves as the time, which asks for no delay.
  std::memset(&request, 0, sizeof request);
  request.type = type;
  request.detail = detail;
  request.root = m_root;
  request.rootX = qint16(at.x());
  request.rootY = qint16(at.y());
  // xcb_send_request uses the two entries before the vector it is given, so the request sits at
  // index 2. xcb itself fills in the opcodes and the length.
  iovec parts[4] = {};
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  const xcb_protocol_request_t protocol = {1, &g_xtest, kFakeInput, 1};
  xcb_send_request(m_connection, 0, parts + 2, &protocol);
  // A round trip: the server has handled the input before the next step.
  free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

QRect XPointer::WindowUnderPointer() {
  if (!m_ok) return {};
  xcb_query_pointer_reply_t* pointer =
      xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
  // The child is the root's direct child under the pointer, or none over the bare root.
  const xcb_window_t child = pointer ? pointer->child : xcb_window_t(XCB_WINDOW_NONE);
  free(pointer);
  if (child == XCB_WINDOW_NONE) return {};
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child), nullptr);
  // Relative to the parent, which is the root here, so these are screen coordinates.
  const QRect rect = geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
  free(geometry);
  return rect;
}

void XPointer::MoveTo(QPoint screen) { Fake(XCB_MOTION_NOTIFY, 0, screen); }

void XPointer::Press(int button) { Fake(XCB_BUTTON_PRESS, quint8(button), {}); }

void XPointer::Release(int button) { Fake(XCB_BUTTON_RELEASE, quint8(button), {}); }

void XPointer::Click(QPoint screen) {
  MoveTo(screen);
  Press(1);
  Release(1);
}

// Leaves button 1 held, so the caller has to release it. From (0,0) to (100,0) in 4 steps, the
// pointer stops at x = 25, 50, 75 and 100.
void XPointer::DragHeld(QPoint from, QPoint to, int steps) {
  MoveTo(from);
  Press(1);
  for (int step = 1; step <= steps; ++step) MoveTo(from + (to - from) * step / steps);
}

}  // namespace e2e
