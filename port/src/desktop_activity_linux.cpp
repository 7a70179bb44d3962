/*
 * Answers three questions about the desktop: how long the user has been idle, whether the screen
 * is locked, and whether the active window is full-screen. Idle time and window state come from
 * one shared X connection, the lock state from D-Bus services. A missing display, extension,
 * service or property makes a query return false instead of raising an error.
 * CurrentDesktopActivity hands out the Linux implementation unless ReplaceDesktopActivity has
 * installed another object.
 */
#include <unistd.h>

#include <atomic>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include "port/desktop_activity.h"

// X11 last: its macros (None, Status, Bool) would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace port {
namespace {

// Limits each method call, not a whole query. IsScreenLocked can make four calls in a row, two
// GetActive and two to the login manager, so slow services can hold it for up to about 4 * 300 =
// 1200 ms in these calls.
constexpr int kDBusTimeoutMs = 300;

// One connection to the X server, opened on first use; none without $DISPLAY.
class XConnection {
 public:
  XConnection() : m_display(XOpenDisplay(nullptr)) {
    int event = 0;
    int error = 0;
    // The && keeps the extension query away from a null display, so a true flag also means that
    // Handle() is usable.
    m_hasScreenSaver = m_display && XScreenSaverQueryExtension(m_display, &event, &error);
  }
  ~XConnection() {
    if (m_display) XCloseDisplay(m_display);
  }
  Display* Handle() const { return m_display; }
  bool HasScreenSaver() const { return m_hasScreenSaver; }

 private:
  Display* m_display;
  bool m_hasScreenSaver = false;
};

// Built on the first call and kept until the process exits. A failed open is not retried: the
// handle then stays null for good.
XConnection& Connection() {
  static XConnection connection;
  return connection;
}

// The first item of a window property; false when the window lacks it.
bool ReadProperty(Display* display, ::Window window, const char* name, Atom type, unsigned char** data,
                  unsigned long* items) {
  Atom actualType = 0;
  int format = 0;
  unsigned long after = 0;
  // True means "only if it exists": an atom nobody has created yet gives 0, and then no window can
  // carry the property.
  const Atom property = XInternAtom(display, name, True);
  if (property == 0) return false;
  // The length counts 32-bit units, so at most 1024 * 4 = 4096 bytes of the property are fetched.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, items, &after, data) !=
          Success ||
      !*data)
    return false;
  // An empty property, or one of another type, is reported as Success with zero items and a buffer
  // that still has to be freed. Callers free the data only after a true return.
  if (*items == 0) {
    XFree(*data);
    *data = nullptr;
    return false;
  }
  return true;
}

// Asks one screen-saver service for its state. No bus, no such service, a timeout or an error
// reply all count as "not locked", so the caller can go on to the next source.
bool LockedBy(QDBusConnection bus, const QString& service, const QString& path, const QString& interface) {
  if (!bus.isConnected()) return false;
  QDBusInterface saver(service, path, interface, bus);
  if (!saver.isValid()) return false;
  saver.setTimeout(kDBusTimeoutMs);
  const QDBusReply<bool> active = saver.call(QStringLiteral("GetActive"));
  return active.isValid() && active.value();
}

// The login manager's view of this session, for desktops without a screen-saver service.
bool SessionLocked() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
  if (!manager.isValid()) return false;
  manager.setTimeout(kDBusTimeoutMs);
  // The method takes an unsigned 32-bit argument, and D-Bus matches signatures strictly, hence the
  // uint around the signed pid. The reply is an error when the process belongs to no login
  // session.
  const QDBusReply<QDBusObjectPath> session = manager.call(QStringLiteral("GetSessionByPID"), uint(getpid()));
  if (!session.isValid()) return false;
  QDBusInterface properties(QStringLiteral("org.freedesktop.login1"), session.value().path(),
                            QStringLiteral("org.freedesktop.DBus.Properties"), bus);
  properties.setTimeout(kDBusTimeoutMs);
  const QDBusReply<QDBusVariant> hint = properties.call(
      QStringLiteral("Get"), QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint"));
  // Properties.Get wraps its result in a variant, so the reply is unwrapped twice: first the D-Bus
  // variant, then the bool inside it.
  return hint.isValid() && hint.value().variant().toBool();
}

class LinuxDesktop final : public DesktopActivity {
 public:
  bool IdleMilliseconds(DWORD* idle) override {
    XConnection& x = Connection();
    // HasScreenSaver() is true only with an open display, so Handle() needs no check of its own
    // below.
    if (!idle || !x.HasScreenSaver()) return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return false;
    const bool known = XScreenSaverQueryInfo(x.Handle(), DefaultRootWindow(x.Handle()), info) != 0;
    // Written only when the query worked; after a false return the caller's value is unchanged.
    if (known) *idle = DWORD(info->idle);
    XFree(info);
    return known;
  }

  bool IsScreenLocked() override {
    QDBusConnection session = QDBusConnection::sessionBus();
    // The chain stops at the first source that reports a lock, so the login manager is asked only
    // when neither screen-saver service says yes.
    return LockedBy(session, QStringLiteral("org.freedesktop.ScreenSaver"),
                    QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")) ||
           LockedBy(session, QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                    QStringLiteral("org.gnome.ScreenSaver")) ||
           SessionLocked();
  }

  // Follows the root window's _NET_ACTIVE_WINDOW to the active window, checks its state and then
  // collects its details. Missing geometry fails the call, while a missing pid or title just
  // leaves that field at its default. The caller's structure is filled in only at the very end.
  bool ActiveFullScreenWindow(FullScreenWindow* window) override {
    Display* display = Connection().Handle();
    if (!window || !display) return false;
    const ::Window root = DefaultRootWindow(display);
    unsigned char* data = nullptr;
    unsigned long items = 0;
    if (!ReadProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, &data, &items)) return false;
    // Xlib delivers 32-bit property items as unsigned longs, the type behind Window, so the buffer
    // can be read directly.
    const ::Window active = *reinterpret_cast<::Window*>(data);
    XFree(data);
    // The window manager stores 0 here when no window is active.
    if (active == 0 || !IsFullScreen(display, active)) return false;

    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, active, &attributes)) return false;
    FullScreenWindow found;
    found.id = active;
    found.width = attributes.width;
    found.height = attributes.height;
    // These are the sizes of the whole X screen. With several monitors joined into one screen, a
    // window filling one monitor is smaller than this.
    found.screenWidth = DisplayWidth(display, DefaultScreen(display));
    found.screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (ReadProperty(display, active, "_NET_WM_PID", XA_CARDINAL, &data, &items)) {
      found.ownProcess = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
      XFree(data);
    }
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom actualType = 0;
    int format = 0;
    unsigned long after = 0;
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", True);
    if (nameAtom &&
        XGetWindowProperty(display, active, nameAtom, 0, 255, False, utf8, &actualType, &format, &items, &after,
                           &data) == Success &&
        data) {
      // For this text property an item is one byte. The request allows 255 * 4 = 1020 bytes,
      // enough for 255 characters of four UTF-8 bytes each; left() then cuts the title to 255
      // UTF-16 units.
      found.title = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(items)).left(255);
      XFree(data);
    }
    *window = found;
    return true;
  }

 private:
  static bool IsFullScreen(Display* display, ::Window window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    // If either atom is unknown to the server, no window can have been marked full-screen.
    if (state == 0 || fullScreen == 0) return false;
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &actualType, &format, &items, &after,
                           &data) != Success ||
        !data)
      return false;
    bool found = false;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    // The state is a list of atoms in no fixed order, so it is searched until the first match.
    for (unsigned long i = 0; i < items && !found; ++i) found = atoms[i] == fullScreen;
    XFree(data);
    return found;
  }
};

// Not owned: whoever installs a replacement must keep it alive while it is in place.
std::atomic<DesktopActivity*> g_override{nullptr};

}  // namespace

DesktopActivity& CurrentDesktopActivity() {
  if (DesktopActivity* replacement = g_override.load()) return *replacement;
  static LinuxDesktop desktop;
  return desktop;
}

// Returns the previous replacement so that the caller can put it back; passing null brings the
// Linux implementation back.
DesktopActivity* ReplaceDesktopActivity(DesktopActivity* replacement) { return g_override.exchange(replacement); }

}  // namespace port
