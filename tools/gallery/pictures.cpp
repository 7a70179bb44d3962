/*
 * Draws the small bitmaps the gallery needs and hands them out as file paths instead of images.
 * The constructor writes a fixed set of icons, bar faces, an arrow and check-box textures, while
 * gradient() writes one more file whenever it is called. Everything lands in one temporary folder
 * that is removed along with this object, so it must outlive whatever still reads the files.
 */
#include "pictures.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

Pictures::Pictures() {
  // Sixteen-pixel icons: coloured rounded squares with a white mark, antialiased over the
  // key colour as icon strips are drawn.
  const QColor colours[] = {QColor(58, 126, 214), QColor(46, 160, 90),  QColor(230, 150, 40),
                            QColor(200, 70, 70),  QColor(130, 90, 200), QColor(40, 150, 170)};
  // One strip of six 16-pixel cells. The format has no alpha, so the magenta fill stands for the
  // transparent part.
  QImage icons(16 * 6, 16, QImage::Format_RGB32);
  icons.fill(QColor(255, 0, 255));
  QPainter p(&icons);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 6; ++i) {
    p.setBrush(colours[i]);
    p.setPen(Qt::NoPen);
    // Inset by one pixel on each side: icon 2 covers x 33 to 47 of its cell, 32 to 48.
    p.drawRoundedRect(QRectF(i * 16 + 1, 1, 14, 14), 3, 3);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(i * 16 + 4.5, 8), QPointF(i * 16 + 11.5, 8));
  }
  // Painting is finished before the image is read for saving and scaling.
  p.end();
  icons.save(path(u"icons16.bmp"_s), "BMP");
  icons.scaled(24 * 6, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path(u"icons24.bmp"_s), "BMP");
  // The border equals the bottom colour here, which makes bar() leave out both the frame and the
  // magenta corners.
  bar(u"bar-n.bmp"_s, QColor(248, 250, 253), QColor(226, 233, 243), QColor(226, 233, 243));
  bar(u"bar-h.bmp"_s, QColor(255, 255, 255), QColor(210, 228, 250), QColor(120, 160, 220));
  bar(u"bar-c.bmp"_s, QColor(200, 220, 246), QColor(226, 238, 252), QColor(80, 130, 200));
  bar(u"bar-ch.bmp"_s, QColor(190, 214, 246), QColor(214, 232, 252), QColor(60, 110, 190));
  QImage arrow(10, 10, QImage::Format_RGB32);
  arrow.fill(QColor(255, 0, 255));
  // Rows of five, three and one pixels, at x 2 to 6, 3 to 5 and 4, make a triangle pointing down.
  for (int row = 0; row < 3; ++row)
    for (int x = 2 + row; x < 7 - row; ++x) arrow.setPixel(x, 4 + row, qRgb(60, 60, 60));
  arrow.save(path(u"arrow.bmp"_s), "BMP");
  for (int i = 0; i < 6; ++i) box(i);
}

// Only joins folder and name; it does not look whether the file exists.
QString Pictures::path(const QString& name) const { return m_dir.filePath(name); }

// A second call with the same name overwrites the first file, so pictures used side by side need
// different names.
QString Pictures::gradient(const QString& name, int width, int height, QColor top, QColor bottom, bool framed) const {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly the bottom colour; a height of 1 would
    // divide by zero and takes the top colour instead.
    const float t = height > 1 ? float(y) / float(height - 1) : 0.0F;
    const QColor c = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                      top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                      top.blueF() + (bottom.blueF() - top.blueF()) * t);
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, framed && (x == 0 || x == width - 1) ? QColor(150, 170, 200).rgb() : c.rgb());
  }
  image.save(path(name), "BMP");
  return path(name);
}

// A 100 x 36 three-slice state bitmap: a gradient with a border and magenta corners.
void Pictures::bar(const QString& name, QColor top, QColor bottom, QColor border) const {
  QImage image(100, 36, QImage::Format_RGB32);
  for (int y = 0; y < 36; ++y) {
    // Runs from 0 to 1 over the 36 rows, and the channels are cut to whole numbers. In row 7, t is
    // 0.2, so a channel going from 255 to 228 gives 249.6 and is stored as 249.
    const double t = y / 35.0;
    const QColor c(int(top.red() + (bottom.red() - top.red()) * t),
                   int(top.green() + (bottom.green() - top.green()) * t),
                   int(top.blue() + (bottom.blue() - top.blue()) * t));
    for (int x = 0; x < 100; ++x) image.setPixel(x, y, c.rgb());
  }
  if (border != bottom) {
    QPainter p(&image);
    p.setPen(border);
    // A one-pixel pen draws one pixel past the given size, so 99 by 35 reaches the last column and
    // row.
    p.drawRect(0, 0, 99, 35);
    p.end();
    // Set after the frame, which would otherwise cover them.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 35), QPoint(99, 35)})
      image.setPixel(corner, qRgb(255, 0, 255));
  }
  image.save(path(name), "BMP");
}

// Check-box textures: unchecked and checked, each normal, highlighted and pushed.
void Pictures::box(int state) const {
  QImage image(13, 13, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::transparent);
  QPainter p(&image);
  const int light = state % 3;
  p.setPen(light == 0 ? QColor(120, 140, 170) : QColor(60, 120, 210));
  p.setBrush(light == 2 ? QColor(210, 225, 245) : QColor(255, 255, 255));
  p.drawRect(0, 0, 12, 12);
  if (state >= 3) {
    p.setPen(QPen(QColor(30, 90, 180), 2));
    p.drawLine(3, 6, 5, 9);
    p.drawLine(5, 9, 10, 3);
  }
  p.end();
  image.save(path(u"box%1.png"_s.arg(state)), "PNG");
}
