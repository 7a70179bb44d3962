/*
 * Gives a CWnd its Qt widget and its message handle and carries messages between them. CreateEx
 * builds both and enters the handle in Windows(); SendMessage goes through the handle to
 * RawWindowProc, which finds the CWnd and calls Dispatch. From there a command or notification is
 * offered to the child it came from, then WindowProc runs and at last DefWindowProc, while timers
 * call Dispatch directly. Destruction cuts these links before the widget is freed. Keyboard and
 * mouse input first passes an application-wide filter that asks PreTranslateMessage.
 */
#include "port/ui/wnd.h"

#include <algorithm>
#include <unordered_map>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include "loop_owners.h"
#include "port/main_thread.h"
#include "port/timer_scheduler.h"
#include "port/ui/gdi.h"
#include "port/ui/message_box.h"
#include "screen_area.h"
#include "text_buffer.h"
#include "wnd_widget.h"

namespace {

using port::ui::WndWidget;

// Handles of this layer's windows; a stale handle finds nothing.
std::unordered_map<HWND, CWnd*>& Windows() {
  static std::unordered_map<HWND, CWnd*> table;
  return table;
}

WndWidget* AsWndWidget(QObject* object) { return WndWidget::Of(object); }

// Input passes PreTranslateMessage of the target window and its ancestors (up to the
// top-level window) before it is delivered, as keyboard and mouse messages. Pop-ups of Qt's
// own (context menus, drop-down lists) are not windows of the layer and keep their input.
class PreTranslateFilter : public QObject {
 public:
  // Sees every object of the application, Qt's own internal ones too, whose type information
  // Qt keeps inside its libraries; the sanitizer's dynamic type check cannot follow those.
  __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* object, QEvent* event) override {
    // Qt brings input to the native window object first and to the widget after that; looking at
    // widgets alone avoids translating it twice.
    if (!object->isWidgetType()) return false;
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel;
    if (!key && !mouse) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (!AsWndWidget(widget->window())) return false;
    if (Propagated(static_cast<QInputEvent*>(event), widget)) return false;
    CWnd* target = port::ui::WindowOf(widget);
    if (!target || !target->Widget()) return false;
    MSG msg;
    msg.hwnd = target->m_hWnd;
    msg.time = GetTickCount();
    GetCursorPos(&msg.pt);
    if (key) {
      const auto* k = static_cast<QKeyEvent*>(event);
      msg.message = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      msg.wParam = VirtualKeyFromQtKey(k->key());
      msg.lParam = 1;
    } else if (!MouseMessage(static_cast<QInputEvent*>(event), widget, target->Widget(), msg)) {
      return false;
    }
    // The windows asked may go while they look at the message (a box they open); they are freed
    // after the last one was asked.
    const port::ui::HandlerFrame asking(target);
    for (CWnd* window = target; window; window = window->GetParent()) {
      if (window->PreTranslateMessage(&msg)) return true;
      // A window destroyed by its own handler has no widget left, which ends the walk; so does the
      // top-level window after its turn.
      if (!window->Widget() || window->Widget()->isWindow()) break;
    }
    return false;
  }

 private:
  // The mouse message of an event: client coordinates of the target window, the screen
  // point for the wheel. False for buttons the messages do not name.
  static bool MouseMessage(const QInputEvent* event, QWidget* receiver, QWidget* target, MSG& msg) {
    if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<const QWheelEvent*>(event);
      msg.message = WM_MOUSEWHEEL;
      // The low word holds the buttons and keys, the high word the signed wheel step: a notch
      // towards the user is -120 and travels as 0xFF88.
      msg.wParam = MAKEWPARAM(WORD(port::ui::KeyState(wheel->buttons(), wheel->modifiers())),
                              WORD(SHORT(wheel->angleDelta().y())));
      msg.lParam = port::ui::PointParam(wheel->globalPosition().toPoint());
      return true;
    }
    const auto* m = static_cast<const QMouseEvent*>(event);
    static constexpr struct {
      Qt::MouseButton button;
      UINT down, up, doubleClick;
    } kButtons[] = {{Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                    {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                    {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    msg.message = 0;
    // A move names no button, so the loop below leaves WM_MOUSEMOVE in place. A press of a button
    // outside the table keeps 0, and its event goes on without translation.
    if (m->type() == QEvent::MouseMove) msg.message = WM_MOUSEMOVE;
    for (const auto& b : kButtons)
      if (m->button() == b.button)
        msg.message = m->type() == QEvent::MouseButtonPress     ? b.down
                      : m->type() == QEvent::MouseButtonRelease ? b.up
                                                                : b.doubleClick;
    if (!msg.message) return false;
    // The receiver may be an inner widget of the target, hence the way over screen coordinates: a
    // click at (5, 5) in a widget placed at (10, 20) becomes (15, 25).
    const QPoint client = target->mapFromGlobal(receiver->mapToGlobal(m->position().toPoint()));
    msg.wParam = port::ui::KeyState(m->buttons(), m->modifiers());
    msg.lParam = port::ui::PointParam(client);
    return true;
  }

  // An input event that a widget left travels on to its parents: translate it once, at the
  // first widget that got it.
  bool Propagated(const QInputEvent* event, QWidget* widget) {
    QPointF where;
    if (event->type() == QEvent::Wheel)
      where = static_cast<const QWheelEvent*>(event)->globalPosition();
    else if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
      where = static_cast<const QMouseEvent*>(event)->globalPosition();
    // The same event is known by its type, time and place, seen at an ancestor of the last
    // receiver. Key events have no place and compare equal there. The record is updated even on a
    // repeat, so a further step up is compared with the one just before it.
    const bool again = m_lastReceiver && widget->isAncestorOf(m_lastReceiver) && event->type() == m_lastType &&
                       event->timestamp() == m_lastTime && where == m_lastWhere;
    m_lastReceiver = widget;
    m_lastType = event->type();
    m_lastTime = event->timestamp();
    m_lastWhere = where;
    return again;
  }

  // A QPointer, since the receiver can be deleted between two events; it then reads as null and
  // the next event counts as new.
  QPointer<QWidget> m_lastReceiver;
  QEvent::Type m_lastType = QEvent::None;
  quint64 m_lastTime = 0;
  QPointF m_lastWhere;
};

void InstallPreTranslate() {
  static PreTranslateFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new PreTranslateFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

// RECT names the edge after the last pixel and QRect takes a size: {10, 20, 110, 70} becomes 100
// by 50 at (10, 20).
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

namespace port::ui {

QWidget* FindChildById(QWidget* root, int id) {
  if (!root) return nullptr;
  for (QObject* child : root->children()) {
    if (!child->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(child);
    const QVariant value = widget->property("controlId");
    // The validity test matters for id 0: a widget without the property would also convert to 0.
    if (value.isValid() && value.toInt() == id) return widget;
    if (QWidget* found = FindChildById(widget, id)) return found;
  }
  return nullptr;
}

// Starts with the widget itself, so an inner Qt widget leads to the window around it. The result
// is null for a window already detached, even while its widget lives on.
CWnd* WindowOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (WndWidget* ww = AsWndWidget(w)) return ww->owner;
  return nullptr;
}

}  // namespace port::ui

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // By now the derived parts are gone and their overrides no longer run, so a class that needs
  // them during destruction calls DestroyWindow in its own destructor.
  if (m_hWnd) CWnd::DestroyWindow();
  port::ui::WindowDeleted(this);
  // Needed even after DetachWindow: TrackMouse can start the hover timer without a window, and its
  // callback holds this pointer.
  port::InstalledTimerScheduler().StopAll(this);
  port::InstalledTimerScheduler().StopAll(&m_hoverKey);
}

LRESULT CWnd::RawWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creation and destruction of the handle are announced by CreateEx and DestroyWindow.
  if (message == WM_CREATE || message == WM_DESTROY) return 0;
  CWnd* wnd = FromHandle(window);
  return wnd ? wnd->Dispatch(message, wParam, lParam) : 0;
}

CWnd* CWnd::FromHandle(HWND window) {
  const auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : it->second;
}

QWidget* CWnd::Widget() const { return m_widget; }

BOOL CWnd::Create(const QString& className, const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, text, style, rect, parent, id);
}

// The order counts: the widget comes before the handle, and the handle is in the table before
// PreSubclassWindow and WM_CREATE run, so that their code can already use the window and send
// messages to it. The window is shown last, when it has its size and enabled state.
BOOL CWnd::CreateEx(DWORD exStyle, const QString& className, const QString& text, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  port::AssertMainThread();
  if (m_hWnd) return FALSE;
  QWidget* parentWidget = parent ? parent->Widget() : nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parentWidget) return FALSE;
  InstallPreTranslate();

  Qt::WindowFlags flags = Qt::Widget;
  if (!child) {
    flags = Qt::Window;
    // WS_CAPTION is made of two bits, so both must be set: a border alone still gives a frameless
    // window.
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_TRANSPARENT) flags |= Qt::WindowTransparentForInput;
  }
  m_className = className.isEmpty() ? QStringLiteral("CWnd") : className;
  m_text = text;
  m_id = id;
  // Visibility and the disabled state live in the widget, and GetStyle reads them there; copies
  // here would go stale.
  m_style = style & ~(WS_VISIBLE | WS_DISABLED);
  m_exStyle = exStyle;
  m_parent = parent;
  m_widget = new WndWidget(this, parentWidget, flags);
  // A child without WS_VISIBLE waits for ShowWindow; Qt would otherwise show it with its parent.
  if (child && !(style & WS_VISIBLE)) m_widget->hide();
  m_widget->setProperty("controlId", int(id));
  m_widget->setObjectName(m_className);
  if (style & WS_TABSTOP) m_widget->setFocusPolicy(Qt::StrongFocus);
  if (exStyle & WS_EX_TRANSPARENT) m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!child) m_widget->setWindowTitle(text);
  m_widget->setGeometry(ToQRect(rect));

  m_hWnd = CreateMessageWindow(reinterpret_cast<const char16_t*>(m_className.utf16()), &CWnd::RawWindowProc, this);
  Windows()[m_hWnd] = this;
  PreSubclassWindow();
  // An answer of -1 to WM_CREATE cancels the creation. The handler may also have destroyed the
  // window itself, which the next test catches.
  if (Dispatch(WM_CREATE, 0, 0) == -1) {
    DestroyWindow();
    return FALSE;
  }
  if (!m_widget) return FALSE;
  port::ui::SendSize(m_widget);
  if (style & WS_DISABLED) m_widget->setEnabled(false);
  if (m_widget && (style & WS_VISIBLE)) m_widget->show();
  // Asked again at the end, because code run by the size message or the show may have destroyed
  // the window.
  return m_hWnd ? TRUE : FALSE;
}

void CWnd::SendDestroyTree() {
  if (!m_hWnd) return;
  // The parent hears of the end first, while its handle, widget and children still work; the
  // children follow, and a window is detached after its own subtree.
  Dispatch(WM_DESTROY, 0, 0);
  if (m_widget) {
    for (QWidget* child : m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (WndWidget* w = AsWndWidget(child); w && w->owner) w->owner->SendDestroyTree();
  }
  DetachWindow();
}

void CWnd::DetachWindow() {
  port::ui::WindowDestroyed(this);
  port::InstalledTimerScheduler().StopAll(this);
  port::InstalledTimerScheduler().StopAll(&m_hoverKey);
  m_trackHover = m_trackLeave = false;
  if (m_hWnd) {
    // The entry leaves the table first, so a message sent while the handle is destroyed finds no
    // object.
    Windows().erase(m_hWnd);
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
  }
  // The widget can outlive this step, so it must forget the object before the object forgets the
  // widget.
  if (m_widget) m_widget->owner = nullptr;
  m_widget = nullptr;
}

BOOL CWnd::DestroyWindow() {
  port::AssertMainThread();
  if (!m_hWnd) return FALSE;
  // Kept in a local because SendDestroyTree clears m_widget. The children's widgets go with this
  // one as its Qt children.
  WndWidget* widget = m_widget;
  SendDestroyTree();
  if (widget) {
    widget->hide();
    // A widget handling an event now (this window's or a child's) goes when that is done.
    if (WndWidget::Busy())
      widget->deleteLater();
    else
      delete widget;
  }
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? ::SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  const port::ui::HandlerFrame handling(this);
  CWnd* child = nullptr;
  if (message == WM_COMMAND && lParam) child = FromHandle(reinterpret_cast<HWND>(lParam));
  if (message == WM_NOTIFY && lParam) child = FromHandle(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom);
  // A WM_COMMAND or WM_NOTIFY from a child goes back to that child first, so a control class can
  // handle its own notifications; TRUE ends it there with the child's result, FALSE lets this
  // window's WindowProc have it.
  if (child && child != this) {
    LRESULT result = 0;
    if (child->OnChildNotify(message, wParam, lParam, &result)) return result;
  }
  return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These messages are consecutive, and the distance to the first is the kind of control:
  // WM_CTLCOLORSTATIC, 0x0138, less WM_CTLCOLORMSGBOX, 0x0132, gives 6. PaintParentColours adds
  // the kind back in the same way.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    return reinterpret_cast<LRESULT>(OnCtlColor(
        reinterpret_cast<CDC*>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
  if (message == WM_NOTIFY) {
    LRESULT result = 0;
    if (OnNotify(wParam, lParam, &result)) return result;
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (m_widget) m_widget->setCursor(Qt::ArrowCursor);
      return FALSE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_ERASEBKGND: {
      // Child windows are left to paint themselves, and a window with a layered image must stay
      // transparent around it. The 0 tells the sender that nothing was filled.
      if (!m_widget || !m_widget->isWindow() || !m_widget->layered.isNull()) return 0;
      auto* dc = reinterpret_cast<CDC*>(wParam);
      RECT client;
      GetClientRect(&client);
      dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
      return 1;
    }
    // The drag is handed to the desktop: the hit-test code in wParam picks a move for the caption
    // or the edges for a resize. Without a native window there is nothing to drag.
    case WM_NCLBUTTONDOWN: {
      QWindow* window = m_widget ? m_widget->windowHandle() : nullptr;
      if (!window) return 0;
      Qt::Edges edges;
      switch (LRESULT(wParam)) {
        case HTCAPTION:
          window->startSystemMove();
          return 0;
        case HTLEFT:
          edges = Qt::LeftEdge;
          break;
        case HTRIGHT:
          edges = Qt::RightEdge;
          break;
        case HTTOP:
          edges = Qt::TopEdge;
          break;
        case HTBOTTOM:
          edges = Qt::BottomEdge;
          break;
        case HTTOPLEFT:
          edges = Qt::TopEdge | Qt::LeftEdge;
          break;
        case HTTOPRIGHT:
          edges = Qt::TopEdge | Qt::RightEdge;
          break;
        case HTBOTTOMLEFT:
          edges = Qt::BottomEdge | Qt::LeftEdge;
          break;
        case HTBOTTOMRIGHT:
          edges = Qt::BottomEdge | Qt::RightEdge;
          break;
        default:
          return 0;
      }
      window->startSystemResize(edges);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits for itself, so they are masked off before comparing:
      // 0xF063 counts as SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          ShowWindow(SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          // When RestoredByDesktop sends this, the desktop has restored the window already; the
          // message then just informs the window's code.
          if (!m_restoredByDesktop) ShowWindow(SW_RESTORE);
          break;
        case SC_CLOSE:
          SendMessage(WM_CLOSE);
          break;
        default:
          break;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SETTEXT:
      m_text = lParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)) : QString();
      if (m_widget) {
        if (m_widget->isWindow()) m_widget->setWindowTitle(m_text);
        m_widget->update();
      }
      return TRUE;
    case WM_GETTEXT:
      return port::ui::CopyToBuffer(m_text, reinterpret_cast<LPWSTR>(lParam), qsizetype(wParam));
    case WM_SETFONT:
      // Just the pointer is kept: the font stays the caller's and must outlive its use here.
      m_font = reinterpret_cast<CFont*>(wParam);
      if (lParam && m_widget) m_widget->update();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(m_font);
    default:
      return 0;
  }
}

void CWnd::RestoredByDesktop() {
  // The window's code runs with the restore; the object goes after it, if it goes.
  const port::ui::HandlerFrame handling(this);
  m_restoredByDesktop = true;
  Dispatch(WM_SYSCOMMAND, SC_RESTORE, 0);
  m_restoredByDesktop = false;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

const CBrush* CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }

Qt::FocusPolicy CWnd::ControlFocusPolicy() const { return (m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus; }

const CBrush* CWnd::PaintParentColours(CDC* dc, UINT kind) {
  // Defaults go in first, so that the parent's handler can change text colour and mode on the same
  // device context.
  dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc->SetBkMode(TRANSPARENT);
  if (!m_parent || !m_parent->m_hWnd) return nullptr;
  const auto* brush = reinterpret_cast<const CBrush*>(
      m_parent->SendMessage(WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
  // Null means that nothing was filled and the caller must paint its own background.
  if (!brush || brush->IsNull()) return nullptr;
  RECT client;
  GetClientRect(&client);
  dc->FillRect(client, brush);
  return brush;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::NotifyParent(WORD code) {
  if (!m_parent || !m_hWnd) return 0;
  // The id is in the low word and the code in the high word. The parent's Dispatch brings the
  // message back to this control's OnChildNotify before the parent's OnCommand sees it.
  return m_parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(m_id), code), reinterpret_cast<LPARAM>(m_hWnd));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) {
  port::AssertMainThread();
  if (!m_hWnd || id == 0) return 0;
  // The callback holds this pointer, so DetachWindow and the destructor must stop the timers.
  // Ticks go straight to Dispatch, not through the message handle.
  port::InstalledTimerScheduler().Start(this, id, elapse, [this, id] {
    if (m_hWnd) Dispatch(WM_TIMER, id, 0);
  });
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  port::AssertMainThread();
  return port::InstalledTimerScheduler().Stop(this, id) ? TRUE : FALSE;
}

void CWnd::TrackMouse(DWORD flags, DWORD hoverTime) {
  auto& scheduler = port::InstalledTimerScheduler();
  if (flags & TME_CANCEL) {
    if (flags & TME_HOVER) {
      m_trackHover = false;
      scheduler.Stop(&m_hoverKey, 1);
    }
    if (flags & TME_LEAVE) m_trackLeave = false;
    return;
  }
  if (flags & TME_LEAVE) m_trackLeave = true;
  if (flags & TME_HOVER) {
    m_trackHover = true;
    const UINT delay = hoverTime == HOVER_DEFAULT ? 400 : hoverTime;
    // The hover timer has a key of its own, so it cannot clash with a SetTimer id of 1, and
    // KillTimer does not reach it.
    scheduler.Start(&m_hoverKey, 1, delay, [this] {
      // Stopped and cleared before the message goes out, which makes the hover a single event and
      // lets the handler ask for another one without losing it.
      port::InstalledTimerScheduler().Stop(&m_hoverKey, 1);
      if (!m_trackHover || !m_widget) return;
      m_trackHover = false;
      const QPoint p = m_widget->mapFromGlobal(QCursor::pos());
      Dispatch(WM_MOUSEHOVER, 0, MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y()))));
    });
  }
}

void CWnd::MouseLeft() {
  m_trackHover = false;
  port::InstalledTimerScheduler().Stop(&m_hoverKey, 1);
  if (!m_trackLeave || !m_hWnd) return;
  // Cleared before the dispatch, so the handler may ask for the next leave; one request gives one
  // WM_MOUSELEAVE.
  m_trackLeave = false;
  Dispatch(WM_MOUSELEAVE, 0, 0);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  port::AssertMainThread();
  if (!m_widget) return;
  m_widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  if (repaint) m_widget->update();
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPos(insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  port::AssertMainThread();
  if (!m_widget) return FALSE;
  QRect geometry = m_widget->geometry();
  if (!(flags & SWP_NOMOVE)) geometry.moveTo(x, y);
  if (!(flags & SWP_NOSIZE)) geometry.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
  m_widget->setGeometry(geometry);
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      if (m_widget->isWindow()) {
        // Qt hides a window when its flags change, so its visibility is read before and restored
        // after.
        const bool visible = m_widget->isVisible();
        m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
        if (visible) m_widget->show();
      }
      m_exStyle = insertAfter == HWND_TOPMOST ? (m_exStyle | WS_EX_TOPMOST) : (m_exStyle & ~WS_EX_TOPMOST);
    } else if (insertAfter == HWND_BOTTOM) {
      m_widget->lower();
    } else if (insertAfter == HWND_TOP) {
      m_widget->raise();
    } else if (CWnd* after = FromHandle(insertAfter); after && after->m_widget) {
      // insertAfter names the window that is to lie above this one. A handle not in the table
      // changes nothing.
      m_widget->stackUnder(after->m_widget);
    }
  }
  if (flags & SWP_SHOWWINDOW) m_widget->show();
  if (flags & SWP_HIDEWINDOW) m_widget->hide();
  if (!(flags & SWP_NOREDRAW)) m_widget->update();
  return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  *rect = m_widget ? RECT{0, 0, m_widget->width(), m_widget->height()} : RECT{};
}

void CWnd::GetWindowRect(RECT* rect) const {
  if (!rect) return;
  if (!m_widget) {
    *rect = RECT{};
    return;
  }
  // geometry() leaves out the frame that the desktop draws, so the rectangle is the client area on
  // the screen. The conversions between screen and client use its corner as their offset: with the
  // window at (100, 50), the screen point (130, 90) is (30, 40).
  const QPoint origin = m_widget->isWindow() ? m_widget->geometry().topLeft() : m_widget->mapToGlobal(QPoint(0, 0));
  *rect = RECT{origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!point || !m_widget) return;
  RECT window;
  GetWindowRect(&window);
  point->x -= window.left;
  point->y -= window.top;
}

void CWnd::ScreenToClient(RECT* rect) const {
  if (!rect || !m_widget) return;
  RECT window;
  GetWindowRect(&window);
  CRect r(*rect);
  r.OffsetRect(-window.left, -window.top);
  *rect = r;
}

void CWnd::ClientToScreen(POINT* point) const {
  if (!point || !m_widget) return;
  RECT window;
  GetWindowRect(&window);
  point->x += window.left;
  point->y += window.top;
}

void CWnd::ClientToScreen(RECT* rect) const {
  if (!rect || !m_widget) return;
  RECT window;
  GetWindowRect(&window);
  CRect r(*rect);
  r.OffsetRect(window.left, window.top);
  *rect = r;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!m_widget) return;
  CWnd* owner = alternateOwner ? alternateOwner : m_parent;
  QRect area;
  if (owner && owner->m_widget && owner->m_widget->isVisible()) {
    RECT r;
    owner->GetWindowRect(&r);
    area = ToQRect(r);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  // For an owner of 800 by 600 at (100, 100), QRect's centre is (499, 399), and a window of 200 by
  // 100 starts at (399, 349).
  QPoint topLeft = area.center() - QPoint(m_widget->width() / 2, m_widget->height() / 2);
  if (m_widget->isWindow()) {
    // Whole on the screen when it fits; a window larger than the screen keeps its top-left
    // corner (and so its caption) on it.
    if (const std::optional<QRect> available = port::ui::AvailableScreenArea(area.center())) {
      // right() is the last pixel inside, hence the + 1. The inner max keeps the upper limit from
      // falling below the lower one, which std::clamp requires.
      topLeft.setX(std::clamp(topLeft.x(), available->left(),
                              std::max(available->left(), available->right() + 1 - m_widget->width())));
      topLeft.setY(std::clamp(topLeft.y(), available->top(),
                              std::max(available->top(), available->bottom() + 1 - m_widget->height())));
    }
  } else {
    topLeft = m_widget->parentWidget()->mapFromGlobal(topLeft);
  }
  m_widget->move(topLeft);
}

BOOL CWnd::ShowWindow(int command) {
  port::AssertMainThread();
  if (!m_widget) return FALSE;
  // isHidden asks for the window's own state, so a child shown inside a hidden parent counts as
  // visible here; IsWindowVisible needs the parents shown too.
  const BOOL wasVisible = m_widget->isHidden() ? FALSE : TRUE;
  switch (command) {
    case SW_HIDE:
      m_widget->hide();
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
      m_widget->show();
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      m_widget->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      m_widget->showMaximized();
      break;
    case SW_RESTORE:
      m_widget->showNormal();
      break;
    default:
      m_widget->show();
      break;
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible() ? TRUE : FALSE; }

BOOL CWnd::EnableWindow(BOOL enable) {
  port::AssertMainThread();
  if (!m_widget) return FALSE;
  const BOOL wasDisabled = m_widget->testAttribute(Qt::WA_Disabled) ? TRUE : FALSE;
  m_widget->setEnabled(enable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled() ? TRUE : FALSE; }
BOOL CWnd::IsIconic() const { return m_widget && m_widget->isMinimized() ? TRUE : FALSE; }
BOOL CWnd::IsZoomed() const { return m_widget && m_widget->isMaximized() ? TRUE : FALSE; }

void CWnd::SetWindowText(const QString& text) {
  port::AssertMainThread();
  if (!m_hWnd) {
    m_text = text;
    return;
  }
  const QString copy = text;  // NUL-terminated for the message
  Dispatch(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.utf16()));
}

QString CWnd::GetWindowText() const { return m_text; }

void CWnd::SetFont(CFont* font, BOOL redraw) { Dispatch(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

void CWnd::Invalidate(BOOL) {
  port::AssertMainThread();
  if (m_widget) m_widget->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
  port::AssertMainThread();
  if (!m_widget) return;
  if (rect)
    m_widget->update(ToQRect(*rect));
  else
    m_widget->update();
}

void CWnd::UpdateWindow() {
  port::AssertMainThread();
  // repaint() draws before it returns, unlike the update() in Invalidate, which waits for the
  // event loop.
  if (m_widget && m_widget->isVisible()) m_widget->repaint();
}

BOOL CWnd::RedrawWindow(const RECT* rect, const CRgn* region, UINT flags) {
  port::AssertMainThread();
  if (!m_widget) return FALSE;
  if (region)
    m_widget->update(region->GetRegion());
  else
    InvalidateRect(rect);
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}

CWnd* CWnd::GetTopLevelParent() const {
  // A top-level window with an owner stops at itself, since the climb goes on from child widgets
  // alone.
  const CWnd* window = this;
  while (window->m_parent && window->m_widget && !window->m_widget->isWindow()) window = window->m_parent;
  return const_cast<CWnd*>(window);
}

int CWnd::SetDlgCtrlID(int id) {
  const int previous = int(m_id);
  m_id = UINT(id);
  if (m_widget) m_widget->setProperty("controlId", id);
  return previous;
}

CWnd* CWnd::GetDlgItem(int id) const {
  if (!m_widget) return nullptr;
  // Looks at direct children, while FindChildById searches at any depth. Both return the first
  // match, so ids should be unique within the range searched.
  for (QWidget* child : m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (WndWidget* w = AsWndWidget(child); w && w->owner && int(w->owner->m_id) == id) return w->owner;
  return nullptr;
}

CWnd* CWnd::FindChildById(int id) const {
  if (!m_widget) return nullptr;
  for (QWidget* child : m_widget->findChildren<QWidget*>())
    if (WndWidget* w = AsWndWidget(child); w && w->owner && int(w->owner->m_id) == id) return w->owner;
  return nullptr;
}

DWORD CWnd::GetStyle() const {
  DWORD style = m_style;
  if (m_widget && !m_widget->isHidden()) style |= WS_VISIBLE;
  if (m_widget && m_widget->testAttribute(Qt::WA_Disabled)) style |= WS_DISABLED;
  if (m_widget && m_widget->isMaximized()) style |= WS_MAXIMIZE;
  if (m_widget && m_widget->isMinimized()) style |= WS_MINIMIZE;
  return style;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  const DWORD before = GetStyle();
  const DWORD after = (before & ~remove) | add;
  if (after == before) return FALSE;
  // GetStyle works these four bits out from the widget; the first two are applied below and none
  // is stored.
  m_style = after & ~(WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
  if (m_widget) {
    if ((after ^ before) & WS_VISIBLE) m_widget->setVisible(after & WS_VISIBLE);
    if ((after ^ before) & WS_DISABLED) m_widget->setEnabled(!(after & WS_DISABLED));
  }
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  const DWORD after = (m_exStyle & ~remove) | add;
  if (after == m_exStyle) return FALSE;
  m_exStyle = after;
  return TRUE;
}

CWnd* CWnd::SetFocus() {
  CWnd* previous = GetFocus();
  if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

CWnd* CWnd::GetFocus() { return port::ui::WindowOf(QApplication::focusWidget()); }

CWnd* CWnd::SetCapture() {
  // Qt gives the pressed widget the mouse until release; nothing more to do.
  return nullptr;
}

BOOL CWnd::IsChild(const CWnd* window) const {
  return window && window->m_widget && m_widget && m_widget->isAncestorOf(window->m_widget) ? TRUE : FALSE;
}

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw) {
  return SetWindowRgn(region ? region->GetRegion() : QRegion(), redraw);
}

int CWnd::SetWindowRgn(const QRegion& region, BOOL redraw) {
  m_region = region;
  if (!m_widget) return 0;
  // An empty region takes the mask away, so the whole window shows again instead of nothing.
  if (region.isEmpty())
    m_widget->clearMask();
  else
    m_widget->setMask(region);
  if (redraw) m_widget->update();
  return 1;
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF, BYTE alpha, DWORD flags) {
  if (!m_widget) return FALSE;
  // Scales the byte to Qt's range from 0 to 1: 255 is opaque, 51 gives 0.2.
  if (flags & LWA_ALPHA) m_widget->setWindowOpacity(alpha / 255.0);
  m_exStyle |= WS_EX_LAYERED;
  return TRUE;
}

BOOL CWnd::UpdateLayeredWindow(const QImage& image, POINT position) {
  if (!m_widget || !m_widget->isWindow() || image.isNull()) return FALSE;
  m_widget->setAttribute(Qt::WA_TranslucentBackground);
  // While this image is set, WM_ERASEBKGND does not fill the background. The window takes the
  // image's size, at a position in screen coordinates.
  m_widget->layered = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  m_widget->setGeometry(position.x, position.y, image.width(), image.height());
  m_widget->update();
  m_exStyle |= WS_EX_LAYERED;
  return TRUE;
}

port::ui::LoopResult<int> CWnd::MessageBox(const QString& text, const QString& caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption, type);
}
