// Work carried to the main thread's event loop for a receiver that may be gone by the time
// it runs: the call is then dropped. The one way code posts to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

#include "port/main_thread.h"
#include "port/visibility.h"

template <typename T>
class ComPtr;

namespace port {

namespace detail {
// Queues `call` behind the events already waiting on the main thread; false without an
// application object.
ZV_API bool QueueOnMainThread(std::function<void()> call);
}  // namespace detail

// Any thread: runs call(receiver) on the main thread unless every owner of the receiver has
// let go of it first. False when nothing was queued.
template <typename T, typename F>
bool PostToMain(std::weak_ptr<T> receiver, F call) {
  return detail::QueueOnMainThread([receiver = std::move(receiver), call = std::move(call)]() mutable {
    if (const std::shared_ptr<T> alive = receiver.lock()) call(*alive);
  });
}

// Any thread: runs call(*receiver) on the main thread. The queued call holds a reference on the
// receiver, so it lives until the call has run, or until the queue drops the call unrun (as when
// the program quits first) and the reference with it. False when nothing was queued.
template <typename T, typename F>
bool PostToMain(ComPtr<T> receiver, F call) {
  if (!receiver) return false;
  return detail::QueueOnMainThread(
      [receiver = std::move(receiver), call = std::move(call)]() mutable { call(*receiver); });
}

// Main thread: runs call(*receiver) from the event loop unless the object has been deleted
// first. False (nothing queued) for a null receiver.
template <typename T, typename F>
requires std::is_base_of_v<QObject, T>
bool PostToMain(T* receiver, F call) {
  AssertMainThread();
  if (!receiver) return false;
  return detail::QueueOnMainThread([receiver = QPointer<T>(receiver), call = std::move(call)]() mutable {
    if (T* alive = receiver.data()) call(*alive);
  });
}

}  // namespace port
