/*
 * Loads nine skin pictures and draws them as a three by three grid, the outer rows and columns
 * sized by the pictures and the middle ones by what the area leaves.
 */
#include "camera/window_background.h"

#include <QPainter>
#include <QRect>

namespace fauxcam {

WindowBackground::WindowBackground(const QString& folder) {
  // Must keep the order of the Piece enum, since the loading index is also the index by which
  // Paint finds a piece.
  static constexpr const char16_t* kNames[] = {u"LT", u"T", u"RT", u"L", u"C", u"R", u"LB", u"B", u"RB"};
  for (std::size_t i = 0; i < m_pieces.size(); ++i)
    m_pieces[i].load(folder + QStringLiteral("WndBackground") + QString::fromUtf16(kNames[i]) + QStringLiteral(".bmp"));
}

void WindowBackground::Paint(QPainter& painter, const QRect& area) const {
  const auto width = [this](Piece piece) { return m_pieces[piece].width(); };
  const auto height = [this](Piece piece) { return m_pieces[piece].height(); };
  // The widest of the three pieces sets the column; one that did not load has width 0 and takes no
  // room.
  const int left = std::max({width(LT), width(L), width(LB)});
  const int right = std::max({width(RT), width(R), width(RB)});
  const int top = std::max({height(LT), height(T), height(RT)});
  const int bottom = std::max({height(LB), height(B), height(RB)});
  const int innerWidth = area.width() - left - right;
  const int innerHeight = area.height() - top - bottom;
  const int x0 = area.left(), x1 = area.left() + left, x2 = area.right() + 1 - right;
  const int y0 = area.top(), y1 = area.top() + top, y2 = area.bottom() + 1 - bottom;
  const QRect places[] = {
      {x0, y0, left, top},         {x1, y0, innerWidth, top},         {x2, y0, right, top},
      {x0, y1, left, innerHeight}, {x1, y1, innerWidth, innerHeight}, {x2, y1, right, innerHeight},
      {x0, y2, left, bottom},      {x1, y2, innerWidth, bottom},      {x2, y2, right, bottom},
  };
  // In an area smaller than its borders the inner width or height is zero or negative, which makes
  // those places invalid, and they are skipped.
  for (std::size_t i = 0; i < m_pieces.size(); ++i)
    if (!m_pieces[i].isNull() && places[i].isValid()) painter.drawImage(places[i], m_pieces[i]);
}

}  // namespace fauxcam
