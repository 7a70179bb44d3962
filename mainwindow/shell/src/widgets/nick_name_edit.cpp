/*
 * Answers WM_ERASEBKGND by drawing a frame slightly outside the client area and, for a disabled or
 * read-only edit, filling its inside; other messages go on to CFlatEdit.
 */
#include "widgets/nick_name_edit.h"

#include <QPainter>

CRect CNickNameEdit::FrameRect(const CRect& client) {
  return {client.left - 2, client.top - 4, client.right + 1, client.bottom + 1};
}

LRESULT CNickNameEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_ERASEBKGND) return CFlatEdit::WindowProc(message, wParam, lParam);
  auto* dc = reinterpret_cast<CDC*>(wParam);
  CRect client;
  GetClientRect(&client);
  const CRect frame = FrameRect(client);
  if (QPainter* painter = dc->GetPainter()) {
    // A rounded rectangle with a 1-pixel corner and a 1-pixel pen, right and bottom edges
    // exclusive.
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(ToQColor(GetFrameColor()));
    // For a client of (0, 0, 100, 20) the frame is 103 by 25 and the rectangle passed here 102 by
    // 24, since the pen adds the last pixel.
    painter->drawRoundedRect(QRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1), 0.5, 0.5);
    painter->restore();
  }
  if (!IsWindowEnabled() || (GetStyle() & ES_READONLY)) {
    CRect inside = frame;
    inside.DeflateRect(1, 1);
    dc->FillSolidRect(inside, GetReadOnlyBackground());
  }
  return TRUE;
}
