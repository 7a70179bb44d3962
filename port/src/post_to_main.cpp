#include "port/post_to_main.h"

#include <QCoreApplication>

namespace port::detail {

bool QueueOnMainThread(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  // The analyzer loses the call object where Qt hands it to the event queue, which owns it.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  return application && QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

}  // namespace port::detail
