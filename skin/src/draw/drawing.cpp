/*
 * Draws pictures fitted into a box, provides a shared default font and builds paths below the skin
 * folder. CGlobalFont just records its settings when constructed, so the font itself is created at
 * the first GetFont call.
 */
#include "lookkit/drawing.h"

#include "port/ui/gdi.h"
#include "shared/path_util.h"

void DrawPicture(const QString& path, CDC* dc, int x, int y, int width, int height) {
  if (!dc) return;
  const QImage image = port::ui::LoadImage(path);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
  // Integer fitting along the longer side first, then the other side if it still overflows.
  const int pw = image.width();
  const int ph = image.height();
  int w = 0;
  int h = 0;
  // Pictures are shrunk but not enlarged. A 200 × 100 picture in a 50 × 20 box first becomes 50 ×
  // 25, then 40 × 20, and is centred with 5 pixels at either side.
  if (pw >= ph) {
    w = std::min(width, pw);
    h = ph * w / pw;
  } else {
    h = std::min(height, ph);
    w = pw * h / ph;
  }
  if (h > height) {
    h = height;
    w = pw * h / ph;
  } else if (w > width) {
    w = width;
    h = ph * w / pw;
  }
  const int left = x + (width - w) / 2;
  const int top = y + (height - h) / 2;
  dc->DrawImage(RECT{left, top, left + w, top + h}, image);
}

CGlobalFont::CGlobalFont(int height, int orientation, int weight, BOOL italic, BOOL underline, const QString& face)
    : m_height(height),
      m_orientation(orientation),
      m_weight(weight),
      m_italic(italic),
      m_underline(underline),
      m_face(face) {}

CGlobalFont::~CGlobalFont() = default;

// The font stays owned by this object, and later calls return the same pointer.
CFont* CGlobalFont::GetFont() {
  if (!m_font) {
    m_font = std::make_unique<CFont>();
    m_font->CreateFont(m_height, 0, 0, m_orientation, m_weight, BYTE(m_italic), BYTE(m_underline), 0, GB2312_CHARSET, 0,
                       0, 0, 0, m_face);
  }
  return m_font.get();
}

CGlobalFont g_DefaultFont(12, 90, 400, FALSE, FALSE, QStringLiteral("宋体"));

namespace lookkit {

QString SkinPath(const QString& relative) {
  QString name = relative;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // No separator is inserted between the folder and the name.
  return PathUtil::GetSkinDir() + name;
}

QString ResourcePath(UINT id, const QString& type) {
  // Id 101 with type "png" gives Resource/101.png below the skin folder.
  return PathUtil::GetSkinDir() + QStringLiteral("Resource/%1.%2").arg(id).arg(type);
}

}  // namespace lookkit
