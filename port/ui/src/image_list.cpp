/*
 * Holds equally sized premultiplied cells cut from bitmaps or made from icons, and draws them or
 * hands them out by index. Create must succeed before anything is added: it sets the cell size and
 * the flag that both adding paths check. New cells go at the end, so an index stays valid until
 * the list is cleared.
 */
#include "port/ui/image_list.h"

#include <algorithm>

#include "port/ui/gdi.h"

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  // A positive width is also what makes the cutting loop in Add advance.
  if (cx <= 0 || cy <= 0) return FALSE;
  m_cx = cx;
  m_cy = cy;
  m_images.clear();
  m_created = true;
  return TRUE;
}

void CImageList::DeleteImageList() {
  m_images.clear();
  m_created = false;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF mask) { return bitmap ? Add(bitmap->GetImage(), mask) : -1; }

int CImageList::Add(const QImage& source, COLORREF mask) {
  if (!m_created || source.isNull()) return -1;
  QImage keyed = source;
  port::ui::ApplyKeyColour(keyed, mask);
  const int first = GetImageCount();
  // Leftover width is dropped, but a source narrower than one cell still gives a cell. With
  // 16-pixel cells a width of 40 gives two and a width of 10 gives one, its rest transparent.
  for (int x = 0; x + m_cx <= keyed.width() || (x == 0 && keyed.width() > 0); x += m_cx) {
    QImage cell(m_cx, m_cy, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    const QImage part = keyed.copy(x, 0, std::min(m_cx, keyed.width() - x), std::min(m_cy, keyed.height()));
    // Both pictures are premultiplied 32-bit, so rows can be copied raw.
    for (int y = 0; y < part.height(); ++y)
      std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), part.width(),
                  reinterpret_cast<QRgb*>(cell.scanLine(y)));
    m_images.push_back(cell);
  }
  return first;
}

int CImageList::Add(HICON icon) {
  const QImage image = IconImage(icon);
  if (!m_created || image.isNull()) return -1;
  m_images.push_back(image.scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return GetImageCount() - 1;
}

BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const {
  if (!info || index < 0 || index >= GetImageCount()) return FALSE;
  // The rectangle is as if the cells lay side by side: index 2 at width 16 spans 32 to 48.
  info->rcImage = RECT{index * m_cx, 0, (index + 1) * m_cx, m_cy};
  return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  if (!m_created || !cx || !cy) return FALSE;
  *cx = m_cx;
  *cy = m_cy;
  return TRUE;
}

QImage CImageList::GetImage(int index) const {
  if (index < 0 || index >= GetImageCount()) return {};
  return m_images[std::size_t(index)];
}

HICON CImageList::ExtractIcon(int index) const {
  const QImage picture = GetImage(index);
  return picture.isNull() ? nullptr : CreateIconFromImage(picture);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT) const {
  const QImage picture = GetImage(index);
  if (!dc || picture.isNull()) return FALSE;
  dc->DrawImage(RECT{point.x, point.y, point.x + m_cx, point.y + m_cy}, picture);
  return TRUE;
}
