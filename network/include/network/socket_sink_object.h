// The base of an object that serves the socket objects' call-backs. Those interfaces carry
// AddRef and Release but no QueryInterface, so the object is a COM object of plain IUnknown
// whose one count answers for every call-back interface it implements. `Count` is
// AtomicCount when a socket calls the object from its receive thread.
#pragma once

#include "port/com.h"

template <typename Class, typename Count, typename... Sinks>
class SocketSinkObject : public ComObject<Class, Count, IUnknown>, public Sinks... {
  using Object = ComObject<Class, Count, IUnknown>;

 public:
  ULONG AddRef() override { return Object::AddRef(); }
  ULONG Release() override { return Object::Release(); }

 protected:
  SocketSinkObject() = default;
  ~SocketSinkObject() override = default;
};
