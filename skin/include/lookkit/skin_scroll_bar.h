// A QScrollBar painted from the scroll-bar skin: the style places the parts (and hit-tests
// them), the skin's slices paint them, the part under the mouse hot and the pressed part
// pressed. Windows and lists install it on their scroll areas.
#pragma once

#include <QScrollBar>
#include <QStyle>

#include "port/visibility.h"

class QAbstractScrollArea;

namespace lookkit {

class ZV_API SkinScrollBar : public QScrollBar {
 public:
  explicit SkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  ZV_LOCAL QSize sizeHint() const override;

 protected:
  ZV_LOCAL bool event(QEvent* event) override;
  ZV_LOCAL void paintEvent(QPaintEvent* event) override;
  ZV_LOCAL void mousePressEvent(QMouseEvent* event) override;
  ZV_LOCAL void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ZV_LOCAL QStyle::SubControl PartAt(const QPoint& point) const;
  QStyle::SubControl m_hovered = QStyle::SC_None;
  QStyle::SubControl m_pressed = QStyle::SC_None;
};

// Gives the area skinned horizontal and vertical bars.
ZV_TEST_API void InstallSkinScrollBars(QAbstractScrollArea* area);

}  // namespace lookkit
