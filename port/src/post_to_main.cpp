#include "port/post_to_main.h"

#include <QCoreApplication>

namespace port::detail {

bool QueueOnMainThread(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

}  // namespace port::detail
