// A QScrollBar painted from the scroll-bar skin: the style places the parts (and hit-tests
// them), the skin's slices paint them. Windows and lists install it on their scroll areas.
#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace lookkit {

class SkinScrollBar : public QScrollBar {
 public:
  explicit SkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Gives the area skinned horizontal and vertical bars.
void InstallSkinScrollBars(QAbstractScrollArea* area);

}  // namespace lookkit
