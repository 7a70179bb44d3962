/*
 * Draws the toolbar's chevrons in memory and packs them into two image lists that are built on
 * first use. One function looks an id up in a fixed table and paints the marks on a magenta
 * ground. The other adds several such pictures to a list with the same magenta as mask colour, so
 * the ground turns transparent.
 */
#include "toolbar/dor_toolbar_pictures.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include <QPainter>

#include "port/ui/image_list.h"

namespace lookkit::toolbar {

namespace {

// Chevrons drawn in the toolbar's text colour on the magenta key: 101 and 102 are the small
// pair (normal, hot), 104 to 106 the large set (normal, hot, pressed).
struct Chevron {
  UINT id;
  int size;
  QRgb ink;
};
constexpr Chevron kChevrons[] = {
    {101, 9, qRgb(40, 80, 160)}, {102, 9, qRgb(0, 0, 0)},      {104, 13, qRgb(40, 80, 160)},
    {105, 13, qRgb(0, 0, 0)},    {106, 13, qRgb(20, 40, 100)},
};

}  // namespace

QImage ChevronPicture(UINT id) {
  const auto* chevron =
      std::find_if(std::begin(kChevrons), std::end(kChevrons), [id](const Chevron& c) { return c.id == id; });
  if (chevron == std::end(kChevrons)) return {};
  const int size = chevron->size;
  const QColor ink = QColor::fromRgb(chevron->ink);
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter painter(&image);
  painter.setPen(ink);
  // Two small '>' marks, one beside the other.
  const int mid = size / 2;
  // For size 9 the marks start at x = 1 and 5 with mid = 4; the first runs from (1,2) and (1,6) to
  // its tip at (3,4).
  for (int start : {size / 2 - 3, size / 2 + 1}) {
    for (int i = 0; i < 3; ++i) {
      painter.drawPoint(start + i, mid - 2 + i);
      painter.drawPoint(start + i, mid + 2 - i);
    }
  }
  return image;
}

CImageList* SharedChevronList(int kind) {
  static CImageList* lists[2] = {nullptr, nullptr};
  CImageList*& list = lists[kind == 0 ? 0 : 1];
  if (list) return list;
  // The order here fixes each picture's index in the list, and the first picture sets the cell
  // size for the rest.
  const std::vector<UINT> ids = kind == 0 ? std::vector<UINT>{102, 101} : std::vector<UINT>{105, 104, 106};
  const QImage first = ChevronPicture(ids.front());
  auto created = std::make_unique<CImageList>();
  // On failure the static slot stays null, so a later call tries again.
  if (!created->Create(first.width(), first.height(), ILC_MASK | ILC_COLORDDB, 0, 1)) return nullptr;
  for (UINT id : ids) created->Add(ChevronPicture(id), RGB(255, 0, 255));
  list = created.release();
  return list;
}

}  // namespace lookkit::toolbar
