// The drop target of an own-stock list page: during the page's own drag it names the row
// under the pointer as the target (the last row below them all), scrolls at the first and
// last visible rows, and on the drop moves the dragged stock there. Foreign drags are refused.
#pragma once

#include <QObject>

#include "port/visibility.h"

namespace homedeck::stock {

class CSelfStkListPage;

class ZV_TEST_API CStkListDropTarget : public QObject {
 public:
  explicit CStkListDropTarget(CSelfStkListPage& page);

  // The page's own drag of a row; -1 when none runs.
  void SetOwnDrag(int item) { m_dragged = item; }
  int OwnDrag() const { return m_dragged; }
  bool PointerInside() const { return m_inside; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CSelfStkListPage& m_page;
  int m_dragged = -1;
  bool m_inside = false;
};

}  // namespace homedeck::stock
