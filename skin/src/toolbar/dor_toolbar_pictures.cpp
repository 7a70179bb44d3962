#include "toolbar/dor_toolbar_pictures.h"

#include <memory>
#include <vector>

#include <QPainter>

#include "port/ui/image_list.h"

namespace lookkit::toolbar {

QImage ChevronPicture(UINT id) {
  // Chevrons drawn in the toolbar's text colour on the magenta key: 101 and 102 are the
  // small pair (normal, hot), 104 to 106 the large set (normal, hot, pressed).
  int size = 0;
  QColor ink(0, 0, 0);
  switch (id) {
    case 101:
      size = 9;
      ink = QColor(40, 80, 160);
      break;
    case 102:
      size = 9;
      break;
    case 104:
      size = 13;
      ink = QColor(40, 80, 160);
      break;
    case 105:
      size = 13;
      break;
    case 106:
      size = 13;
      ink = QColor(20, 40, 100);
      break;
    default:
      return {};
  }
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter painter(&image);
  painter.setPen(ink);
  // Two small '>' marks, one beside the other.
  const int mid = size / 2;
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
  const std::vector<UINT> ids = kind == 0 ? std::vector<UINT>{102, 101} : std::vector<UINT>{105, 104, 106};
  const QImage first = ChevronPicture(ids.front());
  auto created = std::make_unique<CImageList>();
  if (!created->Create(first.width(), first.height(), ILC_MASK | ILC_COLORDDB, 0, 1)) return nullptr;
  for (UINT id : ids) created->Add(ChevronPicture(id), RGB(255, 0, 255));
  list = created.release();
  return list;
}

}  // namespace lookkit::toolbar
