// Windows of the user interface: a CWnd object owns a Qt widget (made by Create, gone with
// DestroyWindow or its parent's destruction) and an HWND of port/messages.h, so PostMessage,
// SendMessage, SetTimer and IsWindow work on it like on any window. Qt input, paint, size
// and focus events arrive at the class's WindowProc as the Windows messages the classes
// handle (numbers in winuser.h):
//   - WM_PAINT and WM_ERASEBKGND carry the paint device context (CDC*) in wParam; the
//     window paints into an ARGB buffer that is then shown (transparent where nothing drew,
//     for child windows);
//   - mouse messages carry MK_* keys in wParam and client coordinates in lParam; each move
//     is preceded by WM_SETCURSOR (lParam low word HTCLIENT);
//   - WM_MOUSEHOVER and WM_MOUSELEAVE come after TrackMouseEvent, the hover delay on the
//     timer scheduler;
//   - top-level windows answer WM_NCHITTEST (lParam = screen point) before a button press:
//     HTCAPTION drags the window, the edge codes resize it, other codes but HTCLIENT arrive
//     as WM_NCLBUTTONDOWN / WM_NCLBUTTONDBLCLK.
// Key and mouse input passes PreTranslateMessage of the target window and its ancestors first.
#pragma once

#include <QRegion>
#include <QString>

#include "port/types.h"
#include "port/ui/nested_loop.h"
#include "port/ui/winuser.h"
#include "port/visibility.h"

class QWidget;
class QImage;
class CBrush;
class CDC;
class CFont;
class CRgn;

namespace port::ui {
class WndWidget;
}

class ZV_API CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // --- Creation ------------------------------------------------------------------------
  // A child window (WS_CHILD) lies in its parent's client area at `rect`; any other window
  // is top-level at `rect` in screen coordinates, owned by `parent`, frameless unless it has
  // WS_CAPTION. WS_VISIBLE shows it, WS_DISABLED disables it. WM_CREATE runs before this
  // returns; a handler answering -1 fails the creation.
  virtual BOOL CreateEx(DWORD exStyle, const QString& className, const QString& text, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
  BOOL Create(const QString& className, const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // WM_DESTROY to this window and then its child windows; timers stop, the handle is freed.
  virtual BOOL DestroyWindow();

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The window object of a handle of this layer; null for other or stale handles.
  static CWnd* FromHandle(HWND window);
  // The widget while the window exists, else null.
  QWidget* Widget() const;
  QString GetClassName() const { return m_className; }

  // --- Messages ------------------------------------------------------------------------
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Every message of the window arrives here: WM_COMMAND and WM_NOTIFY from child controls
  // are first offered to the control (OnChildNotify), then to WindowProc.
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // The class's one dispatch; overrides handle their messages and pass the rest to the base.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default handling of a message (cursor, hit test, close, non-client drags, …).
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE consumes the message before it reaches its window.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // A notification (WM_COMMAND, WM_NOTIFY) reflected to the control that sent it; TRUE
  // when the control handled it, with *result the parent's answer.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // WM_COMMAND and WM_NOTIFY that no control took; TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Sends WM_COMMAND (MAKEWPARAM(id, code), this window) to the parent.
  LRESULT NotifyParent(WORD code);
  // The colours of a child control (WM_CTLCOLOR*): sets the text colour and background mode
  // into `dc` and returns the background brush; null (the base) leaves the control's
  // background transparent over this window.
  virtual const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind);

  // --- Timers (on the timer scheduler; WM_TIMER with the id) ------------------------------
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // --- Geometry and state --------------------------------------------------------------
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetClientRect(RECT* rect) const;
  // Screen coordinates.
  void GetWindowRect(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);

  // Answers whether the window was visible before.
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  // Answers nonzero when the window was disabled before, as the system reports it.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;

  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  void GetWindowText(QString& text) const { text = GetWindowText(); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const { return m_font; }

  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  // Paints pending invalid areas now.
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, const CRgn* region = nullptr, UINT flags = RDW_INVALIDATE);

  CWnd* GetParent() const { return m_parent; }
  CWnd* GetTopLevelParent() const;
  int GetDlgCtrlID() const { return int(m_id); }
  int SetDlgCtrlID(int id);
  // A direct child window with the control identifier, else null.
  CWnd* GetDlgItem(int id) const;
  // Any descendant window with the control identifier (depth first), else null.
  CWnd* FindChildById(int id) const;

  DWORD GetStyle() const;
  DWORD GetExStyle() const { return m_exStyle; }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  BOOL IsChild(const CWnd* window) const;

  // Window shape: pixels outside the region are neither drawn nor hit; null region = whole.
  int SetWindowRgn(const CRgn* region, BOOL redraw);
  int SetWindowRgn(const QRegion& region, BOOL redraw);
  const QRegion& GetWindowRegion() const { return m_region; }

  // Translucency of a whole top-level window (LWA_ALPHA), 255 opaque.
  BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
  // A top-level window that shows a premultiplied ARGB image with its per-pixel alpha, at
  // `position` (screen) with the image's size.
  BOOL UpdateLayeredWindow(const QImage& image, POINT position);

  // A message box owned by this window (port/ui/message_box.h).
  port::ui::LoopResult<int> MessageBox(const QString& text, const QString& caption = {}, UINT type = MB_OK);

 protected:
  // Called with the new window's handle before WM_CREATE (the framework's subclassing hook).
  virtual void PreSubclassWindow() {}
  // Hover and leave tracking (TrackMouseEvent). The parentheses keep "BOOL ::TrackMouseEvent"
  // from reading as the member "BOOL::TrackMouseEvent", as clang reads it.
  friend BOOL(::TrackMouseEvent)(TRACKMOUSEEVENT* request);
  friend class port::ui::WndWidget;
  ZV_LOCAL void TrackMouse(DWORD flags, DWORD hoverTime);
  // The focus a control's input widget takes: Tab reaches it only with WS_TABSTOP, a click
  // always.
  ZV_LOCAL Qt::FocusPolicy ControlFocusPolicy() const;
  // Asks the parent for this control's colours (kind CTLCOLOR_*) after setting the defaults
  // into `dc`: the window text colour on a transparent background. When the parent answers
  // a brush, the client area is filled with it. Returns that brush or null.
  const CBrush* PaintParentColours(CDC* dc, UINT kind);
  // The mouse left the window: an armed WM_MOUSELEAVE is delivered, hover tracking ends.
  ZV_LOCAL void MouseLeft();
  // The desktop restored the minimised window: WM_SYSCOMMAND with SC_RESTORE, whose default
  // handling has nothing left to do.
  ZV_LOCAL void RestoredByDesktop();

 private:
  ZV_LOCAL void DetachWindow();
  ZV_LOCAL void SendDestroyTree();
  ZV_LOCAL static LRESULT RawWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  port::ui::WndWidget* m_widget = nullptr;
  CWnd* m_parent = nullptr;
  QString m_className;
  QString m_text;
  UINT m_id = 0;
  DWORD m_style = 0;
  DWORD m_exStyle = 0;
  CFont* m_font = nullptr;
  QRegion m_region;
  bool m_trackLeave = false;
  bool m_trackHover = false;
  bool m_restoredByDesktop = false;
  char m_hoverKey = 0;  // address keys the hover timer on the scheduler
};

inline constexpr DWORD LWA_COLORKEY = 0x1;
inline constexpr DWORD LWA_ALPHA = 0x2;

namespace port::ui {

// The widget with the control identifier anywhere below `root`, for parents and tests.
ZV_API QWidget* FindChildById(QWidget* root, int id);
// The window object behind a widget of this layer, else null.
ZV_API CWnd* WindowOf(QWidget* widget);

}  // namespace port::ui
