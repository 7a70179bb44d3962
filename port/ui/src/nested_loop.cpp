/*
 * Delays the deletion of windows and objects that a nested event loop or a running message handler
 * still needs. Guards and handler frames register in one shared state while they live. Deleting
 * something they hold queues the deletion and marks the loops it owns as gone, which OwnerAlive
 * reports once the loop returns. Each guard or frame that ends runs the queued deletions nothing
 * holds any more.
 */
#include "port/ui/nested_loop.h"

#include <algorithm>
#include <vector>

#include <QObject>
#include <QPointer>

#include "loop_owners.h"
#include "port/main_thread.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/wnd.h"

namespace port::ui {

struct LoopGuard::Owners {
  std::vector<const CWnd*> windows;  // compared by address only: a deleted one stays as a key
  const QObject* object = nullptr;
  // Also notices an object deleted without going through DeleteObjectLater.
  QPointer<QObject> objectAlive;
  bool gone = false;
};

namespace {

struct PendingDeletion {
  const void* object;
  std::function<void()> destroy;
};

// Main thread only.
struct LoopState {
  std::vector<LoopGuard::Owners*> loops;
  std::vector<const CWnd*> handlers;  // outermost first; null once deleted while running
  std::vector<PendingDeletion> pending;
  // A deletion can end guards or frames, which would call Flush again in the middle of its walk.
  bool flushing = false;
};

LoopState& State() {
  static LoopState loopState;
  return loopState;
}

void AddWithAncestors(std::vector<const CWnd*>& windows, const CWnd* window) {
  for (const CWnd* w = window; w; w = w->GetParent()) windows.push_back(w);
}

bool Contains(const std::vector<const CWnd*>& windows, const void* object) {
  return std::find(windows.begin(), windows.end(), object) != windows.end();
}

// Whether a running loop or a running handler (of the object or of a window inside it) holds it.
bool Held(const void* object) {
  const LoopState& s = State();
  for (const LoopGuard::Owners* loop : s.loops)
    if (loop->object == object || Contains(loop->windows, object)) return true;
  // Parents are walked at the time of asking, not when the handler started. A null entry ends its
  // walk at once.
  for (const CWnd* handler : s.handlers)
    for (const CWnd* w = handler; w; w = w->GetParent())
      if (w == object) return true;
  return false;
}

bool Pending(const void* object) {
  const auto& list = State().pending;
  return std::any_of(list.begin(), list.end(), [object](const PendingDeletion& p) { return p.object == object; });
}

void MarkGone(const void* object) {
  for (LoopGuard::Owners* loop : State().loops)
    if (loop->object == object || Contains(loop->windows, object)) loop->gone = true;
}

// Runs the deletions nothing holds any more; a deletion may free or hand over further objects.
void Flush() {
  LoopState& s = State();
  if (s.flushing) return;
  s.flushing = true;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (Held(it->object)) {
      ++it;
      continue;
    }
    // Taken out before it runs, because the call may add to the list and move its entries.
    const std::function<void()> destroy = std::move(it->destroy);
    s.pending.erase(it);
    destroy();
    // Starts over, since the call may have changed the list or freed an entry that was passed over
    // as held.
    it = s.pending.begin();
  }
  s.flushing = false;
}

void DeleteWhenFree(const void* object, std::function<void()> destroy) {
  if (Pending(object)) return;  // handed over before
  if (!Held(object)) {
    destroy();
    return;
  }
  // Marked when queued, so the loop learns of the loss although the object still exists.
  MarkGone(object);
  State().pending.push_back({object, std::move(destroy)});
}

}  // namespace

LoopGuard::LoopGuard() : m_owners(std::make_unique<Owners>()) {
  port::AssertMainThread();
  // The code of each running handler goes on after this loop, so their windows own it too.
  for (const CWnd* handler : State().handlers)
    if (handler) AddWithAncestors(m_owners->windows, handler);
  State().loops.push_back(m_owners.get());
}

LoopGuard::LoopGuard(const CWnd* owner) : LoopGuard() {
  AddWithAncestors(m_owners->windows, owner);
  // An owner already waiting for its deletion counts as gone from the start.
  m_owners->gone = std::any_of(m_owners->windows.begin(), m_owners->windows.end(), Pending);
}

LoopGuard::LoopGuard(const QObject* owner) : LoopGuard() {
  m_owners->object = owner;
  m_owners->objectAlive = const_cast<QObject*>(owner);
  m_owners->gone = Pending(owner);
}

LoopGuard::~LoopGuard() {
  auto& loops = State().loops;
  // Has to leave the list before Flush, or this guard would still hold its owners.
  loops.erase(std::find(loops.begin(), loops.end(), m_owners.get()));
  if (!State().pending.empty()) Flush();
}

bool LoopGuard::OwnerAlive() const { return !m_owners->gone && (!m_owners->object || m_owners->objectAlive); }

HandlerFrame::HandlerFrame(CWnd* window) { State().handlers.push_back(window); }

HandlerFrame::~HandlerFrame() {
  // Frames must end in the reverse order of their start, as this removes the innermost.
  State().handlers.pop_back();
  if (!State().pending.empty()) Flush();
}

void WindowDestroyed(const CWnd* window) { MarkGone(window); }

void WindowDeleted(const CWnd* window) {
  MarkGone(window);
  // Cleared, not erased, so that each frame still pops its own entry.
  for (const CWnd*& handler : State().handlers)
    if (handler == window) handler = nullptr;
}

void DeleteWindowLater(CWnd* window, std::function<void()> destroy) {
  port::AssertMainThread();
  // The window itself goes at once; only freeing the object waits.
  if (window && window->GetSafeHwnd()) (void)window->DestroyWindow();
  if (!window) {
    destroy();
    return;
  }
  DeleteWhenFree(window, std::move(destroy));
}

void DeleteObjectLater(QObject* object) {
  port::AssertMainThread();
  if (!object) return;
  // The object may be deleted by its parent while it waits; then nothing is left to do.
  DeleteWhenFree(object, [alive = QPointer<QObject>(object)] {
    if (alive) alive->deleteLater();
  });
}

}  // namespace port::ui
