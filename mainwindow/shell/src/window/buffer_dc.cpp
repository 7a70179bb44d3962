// The off-screen drawing context.
#include "window/buffer_dc.h"

#include <algorithm>

CBufferDC::CBufferDC(CDC* target, const RECT* rect, BOOL fill) : m_target(target) {
  if (rect)
    m_rect = *rect;
  else if (target)
    target->GetClipBox(&m_rect);
  // At least 1 by 1, so an empty rectangle still gives a bitmap to select.
  QImage image(std::max<LONG>(m_rect.Width(), 1), std::max<LONG>(m_rect.Height(), 1),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(fill ? Qt::white : Qt::transparent);
  m_bitmap.Attach(std::move(image));
  CreateCompatibleDC(target);
  SelectObject(&m_bitmap);
  // Maps the target's point (left, top) to pixel (0, 0) of the bitmap.
  SetViewportOrg(-m_rect.left, -m_rect.top);
}

CBufferDC::~CBufferDC() {
  // Drawing into the bitmap ends before it is copied.
  DeleteDC();
  if (m_target && !m_rect.IsRectEmpty()) m_target->DrawBitmap(m_rect, m_bitmap);
}
