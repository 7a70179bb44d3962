// What the window layer tells the nested-loop rule (port/ui/nested_loop.h) of its windows.
#pragma once

class CWnd;

namespace port::ui {

// Marks the window's message handler as running while it lives (the window's code goes on after
// any nested loop that starts meanwhile); deletions waiting for it may run when it ends.
class HandlerFrame {
 public:
  explicit HandlerFrame(CWnd* window);
  ~HandlerFrame();
  HandlerFrame(const HandlerFrame&) = delete;
  HandlerFrame& operator=(const HandlerFrame&) = delete;
};

// The window was destroyed: the loops it owns learn it went.
void WindowDestroyed(const CWnd* window);
// The window object is being deleted: the loops it owns learn it went, its running handlers
// (a deletion that did not wait for them) are forgotten.
void WindowDeleted(const CWnd* window);

}  // namespace port::ui
