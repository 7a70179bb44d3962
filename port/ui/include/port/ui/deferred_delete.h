// Deleting what may own a nested loop (port/ui/nested_loop.h): a window is destroyed at once and
// its object deleted once no nested loop it owns runs and no message handler of it (or of a window
// inside it) is running, at once when none is; an object that is no window goes through Qt's
// deleteLater once no loop it owns runs.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "port/ui/wnd.h"
#include "port/visibility.h"

class QObject;

namespace port::ui {

// Destroys `window` and runs `destroy` (which deletes its object) now or once the window is free.
ZV_API void DeleteWindowLater(CWnd* window, std::function<void()> destroy);
ZV_API void DeleteObjectLater(QObject* object);

// A window, an interface of one (deleted with `delete`) or a QObject.
template <class T>
void DeleteLater(T* object) {
  if (!object) return;
  if constexpr (std::is_base_of_v<CWnd, T>) {
    DeleteWindowLater(object, [object] { delete object; });
  } else if constexpr (std::is_base_of_v<QObject, T>) {
    DeleteObjectLater(object);
  } else {
    DeleteWindowLater(dynamic_cast<CWnd*>(object), [object] { delete object; });
  }
}

struct DeferredDelete {
  template <class T>
  void operator()(T* object) const {
    DeleteLater(object);
  }
};

// Owns a window whose deletion waits for the nested loops it owns.
template <class T>
using DeferredPtr = std::unique_ptr<T, DeferredDelete>;

}  // namespace port::ui
