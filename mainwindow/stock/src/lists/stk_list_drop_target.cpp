/*
 * Turns filtered drag events into calls on a list page: DragOver for moves, DropOwnDrag for the
 * drop. Both depend on m_dragged, which SetOwnDrag must have set to the dragged row beforehand.
 */
#include "lists/stk_list_drop_target.h"

#include <QDropEvent>

#include "lists/self_stk_list_page.h"

namespace homedeck::stock {

CStkListDropTarget::CStkListDropTarget(CSelfStkListPage& page) : m_page(page) {}

bool CStkListDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      // Entering is accepted whatever is dragged, because Qt sends moves only after an accepted
      // enter; the test for the page's own drag follows there and at the drop.
      m_inside = true;
      enter->setDropAction(Qt::MoveAction);
      enter->accept();
      return true;
    }
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      if (m_dragged < 0) {
        // Ignoring refuses the drag, while returning true still keeps the event from the watched
        // object.
        move->ignore();
        return true;
      }
      const QPoint at = move->position().toPoint();
      m_page.DragOver(POINT{at.x(), at.y()});
      move->setDropAction(Qt::MoveAction);
      move->accept();
      return true;
    }
    case QEvent::DragLeave:
      m_inside = false;
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      m_inside = false;
      if (m_dragged < 0) {
        drop->ignore();
        return true;
      }
      const QPoint at = drop->position().toPoint();
      m_page.DropOwnDrag(m_dragged, POINT{at.x(), at.y()});
      // Reset once the row has been used, so a later foreign drop finds -1 and is refused.
      m_dragged = -1;
      drop->setDropAction(Qt::MoveAction);
      drop->accept();
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace homedeck::stock
