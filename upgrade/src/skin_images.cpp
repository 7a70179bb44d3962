/*
 * Loads the built-in pictures, keyed on request, and turns bitmap and target sizes into window
 * regions, slices and fill widths, keeping no state between calls.
 */
#include "skin_images.h"

#include "port/ui/gdi.h"

namespace renewkit {

namespace {

constexpr int kEdge = 10;

}  // namespace

QImage SkinBitmap(int id) {
  const QString name =
      id == 129 ? QStringLiteral(":/renewkit/icon129.bmp") : QStringLiteral(":/renewkit/bmp%1.bmp").arg(id);
  return QImage(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage KeyedSkinBitmap(int id, COLORREF key) {
  QImage image = SkinBitmap(id);
  if (!image.isNull()) port::ui::ApplyKeyColour(image, key);
  return image;
}

QRegion RegionOutsideKey(const QImage& background, COLORREF key, int width, int height) {
  QRegion region(0, 0, width, height);
  const QRgb wanted = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  for (int y = 0; y < std::min(height, background.height()); ++y) {
    int run = -1;
    // Runs one column past the end, where nothing counts as keyed, so a run touching the right
    // edge is still cut: with width 5 and key pixels 3 and 4, x = 5 subtracts a 2-wide strip at 3.
    for (int x = 0; x <= std::min(width, background.width()); ++x) {
      const bool keyed = x < std::min(width, background.width()) && (background.pixel(x, y) & 0xFFFFFF) == wanted;
      if (keyed && run < 0) run = x;
      if (!keyed && run >= 0) {
        region -= QRect(run, y, x - run, 1);
        run = -1;
      }
    }
  }
  return region;
}

std::vector<Slice> ThreeSlices(int bitmapWidth, int targetWidth) {
  std::vector<Slice> slices;
  // A bitmap of 20 columns or fewer leaves no middle; at exactly 20 the loop below would never
  // advance.
  if (bitmapWidth <= 2 * kEdge || targetWidth <= 0) {
    slices.push_back({0, 0, std::min(bitmapWidth, targetWidth)});
    return slices;
  }
  slices.push_back({0, 0, std::min(kEdge, targetWidth)});
  const int middle = bitmapWidth - 2 * kEdge;
  // For a 30-wide bitmap and a 45-wide target the middles land at 10, 20 and 30, the last cut to 5
  // columns, and the right edge starts at 35.
  for (int x = kEdge; x < targetWidth - kEdge; x += middle) {
    slices.push_back({kEdge, x, std::min(middle, targetWidth - kEdge - x)});
  }
  if (targetWidth > kEdge) slices.push_back({bitmapWidth - kEdge, targetWidth - kEdge, kEdge});
  return slices;
}

int ProgressFillWidth(int position, int fillWidth) { return position * fillWidth / 100; }

}  // namespace renewkit
