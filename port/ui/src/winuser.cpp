/*
 * Answers Windows-style questions about colours, sizes, cursors and keys from Qt or from fixed
 * values. Two tables carry the translation: kCursors turns a cursor name into a Qt shape, and
 * kKeys pairs virtual keys with Qt keys and is read in both directions. Unknown cursor names give
 * null and unknown keys 0. The shared state is g_current, the cursor handle set last.
 */
#include "port/ui/winuser.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "port/ui/wnd.h"
#include "wnd_widget.h"

// These fixed values do not follow the desktop's theme; an index not listed gives black.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_MENU:
      return RGB(240, 240, 240);
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_MENUTEXT:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
      return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
      return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
      return RGB(109, 109, 109);
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_HOTLIGHT:
      return RGB(0, 102, 204);
    default:
      return RGB(0, 0, 0);
  }
}

int GetSystemMetrics(int index) {
  // Without a primary screen the screen sizes come back as 0, the same answer as for an index not
  // listed, so callers must not divide by them unchecked.
  QScreen* screen = QGuiApplication::primaryScreen();
  switch (index) {
    case SM_CXSCREEN:
      return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
      return screen ? screen->geometry().height() : 0;
    case SM_CXVSCROLL:
      return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case SM_CXVIRTUALSCREEN:
      return screen ? screen->virtualGeometry().width() : 0;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    default:
      return 0;
  }
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  const QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

namespace {

struct CursorName {
  std::uintptr_t name;
  Qt::CursorShape shape;
};

constexpr CursorName kCursors[] = {
    {IDC_ARROW, Qt::ArrowCursor},       {IDC_IBEAM, Qt::IBeamCursor},        {IDC_WAIT, Qt::WaitCursor},
    {IDC_CROSS, Qt::CrossCursor},       {IDC_SIZENWSE, Qt::SizeFDiagCursor}, {IDC_SIZENESW, Qt::SizeBDiagCursor},
    {IDC_SIZEWE, Qt::SizeHorCursor},    {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_HAND, Qt::PointingHandCursor},
};

// A cursor handle is its Qt shape plus one (so no shape is null).
HCURSOR CursorHandle(Qt::CursorShape shape) { return reinterpret_cast<HCURSOR>(std::uintptr_t(shape) + 1); }

HCURSOR g_current = nullptr;

struct KeyName {
  UINT vk;
  int qt;
};

constexpr KeyName kKeys[] = {
    {VK_BACK, Qt::Key_Backspace},  {VK_TAB, Qt::Key_Tab},       {VK_RETURN, Qt::Key_Return}, {VK_SHIFT, Qt::Key_Shift},
    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},      {VK_ESCAPE, Qt::Key_Escape}, {VK_SPACE, Qt::Key_Space},
    {VK_PRIOR, Qt::Key_PageUp},    {VK_NEXT, Qt::Key_PageDown}, {VK_END, Qt::Key_End},       {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},       {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},   {VK_DOWN, Qt::Key_Down},
    {VK_INSERT, Qt::Key_Insert},   {VK_DELETE, Qt::Key_Delete},
};

}  // namespace

HCURSOR LoadCursor(HINSTANCE, std::uintptr_t name) {
  for (const CursorName& c : kCursors)
    if (c.name == name) return CursorHandle(c.shape);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_current;
  g_current = cursor;
  QWidget* target = port::ui::CursorTarget();
  // Takes off the one that CursorHandle added: Qt's arrow is 0 and travels as handle 1. A null
  // cursor becomes current but leaves the widget's pointer as it was.
  if (target && cursor) target->setCursor(Qt::CursorShape(reinterpret_cast<std::uintptr_t>(cursor) - 1));
  return previous;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request) return FALSE;
  // A handle whose window is gone is no longer in the table, so the request fails instead of
  // reaching a freed object.
  CWnd* window = CWnd::FromHandle(request->hwndTrack);
  if (!window) return FALSE;
  window->TrackMouse(request->dwFlags, request->dwHoverTime);
  return TRUE;
}

UINT VirtualKeyFromQtKey(int qtKey) {
  // The keypad's Enter shares VK_RETURN with the main key, so the way back through
  // QtKeyFromVirtualKey gives Key_Return.
  if (qtKey == Qt::Key_Enter) return VK_RETURN;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return UINT('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return UINT('0' + (qtKey - Qt::Key_0));
  // The ranges run in step on both sides, so an offset is enough: F5 is four after F1 and becomes
  // VK_F1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + UINT(qtKey - Qt::Key_F1);
  for (const KeyName& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(UINT virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key_A + int(virtualKey - 'A');
  if (virtualKey >= '0' && virtualKey <= '9') return Qt::Key_0 + int(virtualKey - '0');
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24) return Qt::Key_F1 + int(virtualKey - VK_F1);
  for (const KeyName& k : kKeys)
    if (k.vk == virtualKey) return k.qt;
  return 0;
}

QString GetKeyName(UINT virtualKey) {
  const int key = QtKeyFromVirtualKey(virtualKey);
  // The portable form does not depend on the user's language, for example PgUp for VK_PRIOR; a key
  // with no Qt partner gives an empty string.
  return key ? QKeySequence(key).toString(QKeySequence::PortableText) : QString();
}
