// One lifetime rule for nested event loops (a menu, a message box, a modal dialog, a font, file or
// folder dialog, a screen capture): whatever owns a running loop is not freed while the loop
// runs, and the loop tells its caller on return whether its owner is still there.
//
// The owners of a loop are the window it is opened for with the windows above it, every window
// whose message handler is running when it starts (that code goes on after the loop) with the
// windows above those, and the object a caller names through RunNested. A window is gone once it
// is destroyed or handed to DeleteLater (port/ui/deferred_delete.h), which deletes it only when no
// loop it owns runs any more.
//
// Every loop answers a LoopResult (or a LoopEnd when it answers nothing): forgetting it does not
// compile, and a caller whose owner went touches nothing of it and returns.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "port/visibility.h"

class CWnd;
class QObject;

namespace port::ui {

// While it lives, a nested loop runs for its owners (see above).
class ZV_API LoopGuard {
 public:
  // Only the windows whose handlers are running.
  ZV_LOCAL LoopGuard();
  // Those and `owner` with the windows above it.
  explicit LoopGuard(const CWnd* owner);
  // Those and an object that is no window (a socket).
  explicit LoopGuard(const QObject* owner);
  ~LoopGuard();
  LoopGuard(const LoopGuard&) = delete;
  LoopGuard& operator=(const LoopGuard&) = delete;

  // False once an owner was destroyed, deleted or handed to DeleteLater.
  [[nodiscard]] bool OwnerAlive() const;

  struct Owners;

 private:
  std::unique_ptr<Owners> m_owners;
};

// How a nested loop ended for its caller.
class [[nodiscard]] LoopEnd {
 public:
  explicit LoopEnd(bool ownerAlive) : m_ownerAlive(ownerAlive) {}
  // The owner went while the loop ran: the caller touches nothing of it and returns.
  [[nodiscard]] bool OwnerGone() const { return !m_ownerAlive; }

 private:
  bool m_ownerAlive;
};

// A nested loop's answer and how it ended. The layer's own loops answer "nothing chosen" (no
// command, cancel, the box closed) for an owner that went.
template <class T>
class [[nodiscard]] LoopResult : public LoopEnd {
 public:
  LoopResult(T answer, bool ownerAlive) : LoopEnd(ownerAlive), m_answer(std::move(answer)) {}
  const T& operator*() const { return m_answer; }
  const T* operator->() const { return &m_answer; }
  // The answer while the owner lives, else `whenGone`: for callers that pass the answer on.
  T AnswerOr(T whenGone) const { return OwnerGone() ? std::move(whenGone) : m_answer; }

 private:
  T m_answer;
};

// Runs `loop` (a call that runs a nested loop somewhere inside, such as a service's message box)
// for `owner`, and answers what it returned and whether the owner outlived it.
template <class Owner, class Loop>
[[nodiscard]] auto RunNested(const Owner* owner, Loop&& loop) {
  const LoopGuard guard(owner);
  if constexpr (std::is_void_v<std::invoke_result_t<Loop&>>) {
    loop();
    return LoopEnd(guard.OwnerAlive());
  } else {
    auto answer = loop();
    return LoopResult<decltype(answer)>(std::move(answer), guard.OwnerAlive());
  }
}

}  // namespace port::ui
