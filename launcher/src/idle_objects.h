// The launcher's idle objects: called at every idle moment of the message loop. An object
// removes itself before it goes away; the list never calls an object that is not listed.
#pragma once

#include <vector>

#include "port/types.h"

namespace launcher {

class IdleObject {
 public:
  virtual void OnIdle() = 0;

 protected:
  ~IdleObject() = default;
};

class IdleObjectList {
 public:
  // 0 when added; 1 when already listed; E_INVALIDARG for null.
  LONG Add(IdleObject* object);
  // 0 when removed; 1 when not listed.
  LONG Remove(IdleObject* object);
  // Calls every listed object; one removed by an earlier call in the same round is skipped.
  void Dispatch();
  bool empty() const { return m_objects.empty(); }

 private:
  std::vector<IdleObject*> m_objects;
};

}  // namespace launcher
