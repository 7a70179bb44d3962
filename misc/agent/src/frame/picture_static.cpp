/*
 * Draws the stored picture whenever the control is asked to paint. SetPicture and a released left
 * button only trigger a repaint; the drawing itself happens in Paint, on the device context that
 * WM_PAINT carries in wParam.
 */
#include "frame/picture_static.h"

#include <QPainterPath>
#include <QRegion>

#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

namespace sundrix {

BOOL CPictureStatic::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"Static"_s, QString(), WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CPictureStatic::SetPicture(const QString& path) {
  m_path = path;
  Invalidate();
  UpdateWindow();
}

LRESULT CPictureStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The message ends here even when hidden or without a context, so the base class never
      // handles WM_PAINT.
      if (IsWindowVisible()) Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONUP:
      Invalidate();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CPictureStatic::Paint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(client.left, client.top, client.Width(), client.Height()), 2, 2);
  const CRgn clip(QRegion(rounded.toFillPolygon().toPolygon()));
  dc->SelectClipRgn(&clip);
  DrawPicture(m_path, dc, 0, 0, client.Width(), client.Height());
  // The context belongs to the sender of the message, so the rounded clip must not stay on it for
  // later drawing.
  dc->SelectClipRgn(nullptr);
}

}  // namespace sundrix
