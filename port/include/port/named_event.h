// Named manual-reset events shared by the modules of one process (a module signals an event
// that another created under the same name).
#pragma once

#include <memory>

#include <QString>

#include "port/visibility.h"

namespace port {

class ZV_API NamedEvent {
 public:
  // Creates the event, or joins the existing one of that name.
  static std::shared_ptr<NamedEvent> Create(const QString& name);
  // The existing event of that name, or null.
  static std::shared_ptr<NamedEvent> open(const QString& name);

  virtual ~NamedEvent() = default;
  virtual void Set() = 0;
  virtual void reset() = 0;
  // Waits until set; false when `timeoutMs` (negative: no limit) passed first.
  virtual bool Wait(int timeoutMs = -1) = 0;
};

}  // namespace port
