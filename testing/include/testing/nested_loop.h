// A real nested event loop for the stand-ins of boxes, menus, dialogs and the capture: header
// only, so the fake component libraries use it too.
#pragma once

#include <functional>

#include <QEventLoop>
#include <QTimer>

namespace testing_support {

// Runs `whileOpen` from inside an event loop of its own, as the events that come while a box, a
// menu or a dialog is open run inside that window's loop: what whileOpen posts (deferred
// deletions, queued calls) is handled in that loop before it ends.
inline void RunInNestedLoop(const std::function<void()>& whileOpen) {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&loop, &whileOpen] {
    whileOpen();
    // Queued behind what whileOpen posted, so that runs in this loop first.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
}

}  // namespace testing_support
