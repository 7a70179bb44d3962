// The video window's background: nine skin pictures ("WndBackgroundLT.bmp" to
// "WndBackgroundRB.bmp") of a folder, corners at their own size, edges and centre stretched
// between them. A piece that does not load is left undrawn.
#pragma once

#include <array>

#include <QImage>
#include <QString>

#include "port/visibility.h"

class QPainter;
class QRect;

namespace fauxcam {

class ZV_TEST_API WindowBackground {
 public:
  explicit WindowBackground(const QString& folder);
  void Paint(QPainter& painter, const QRect& area) const;

 private:
  enum Piece { LT, T, RT, L, C, R, LB, B, RB };
  std::array<QImage, 9> m_pieces;
};

}  // namespace fauxcam
