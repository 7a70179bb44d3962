// Built with -fno-rtti (port/ui/CMakeLists.txt).
#include "object_without_type_info.h"

#include <QWidget>

namespace {

class ForeignWidget final : public QWidget {
 public:
  using QWidget::QWidget;
};

}  // namespace

// A non-null parent owns the new widget and deletes it; otherwise the caller must.
QWidget* MakeWidgetWithoutTypeInfo(QWidget* parent) { return new ForeignWidget(parent); }
