/*
 * A text label that paints itself in the parent's colours, aligned by its style bits. Measuring
 * and painting choose the font in the same way, so a measured extent fits what is drawn.
 */
#include "port/ui/static.h"

#include "port/ui/gdi.h"
#include "port/ui/text_extent.h"

BOOL CStatic::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("Static"), text, style, rect, parent, id);
}

namespace {

// The window's own font, else its parent's, else null.
CFont* DrawingFont(const CWnd& window) {
  return window.GetFont() ? window.GetFont() : (window.GetParent() ? window.GetParent()->GetFont() : nullptr);
}

}  // namespace

CSize TextExtentOf(const CWnd& window) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(DrawingFont(window));
  return dc.GetTextExtent(window.GetWindowText());
}

void CStatic::Paint(CDC* dc) {
  (void)PaintParentColours(dc, CTLCOLOR_STATIC);
  const DWORD style = GetStyle();
  UINT format = DT_WORDBREAK;
  if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
  if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
  // DT_VCENTER works only for a single line, so word breaking is dropped.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (!IsWindowEnabled()) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  CFont* previous = dc->SelectObject(DrawingFont(*this));
  RECT client;
  GetClientRect(&client);
  dc->DrawText(GetWindowText(), client, format);
  // The device context belongs to the caller, so its earlier font is put back.
  dc->SelectObject(previous);
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_ENABLE:
      // Disabled text is drawn grey, so a change of state needs a repaint.
      Invalidate();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
