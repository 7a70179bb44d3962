// The sinks of an event: every object registered at the extension point of the event's
// call-back interface that answers that interface, collected anew for each firing and
// called in registration order.
#pragma once

#include <vector>

#include "port/com.h"
#include "port/visibility.h"

namespace PlatformCore {

// The objects that the agents of the point `pointId` provide for `riid`, in registration
// order, each with one reference; agents that provide none are skipped. Empty without a core
// object or without agents.
ZV_API std::vector<ComPtr<IUnknown>> CollectExtensionObjects(REFGUID pointId, REFIID riid);

}  // namespace PlatformCore

// for (IFooEvent* sink : CVecSink<IFooEvent>()) sink->OnFoo(...);
template <typename I>
class CVecSink {
 public:
  CVecSink() {
    // Each object was handed out for I's identifier, so it is an I.
    for (ComPtr<IUnknown>& object : PlatformCore::CollectExtensionObjects(uuidof<I>(), uuidof<I>()))
      m_sinks.push_back(ComPtr<I>::Adopt(static_cast<I*>(object.Detach())));
  }

  std::size_t size() const { return m_sinks.size(); }
  bool empty() const { return m_sinks.empty(); }
  I* operator[](std::size_t index) const { return m_sinks[index].get(); }

  class Iterator {
   public:
    explicit Iterator(typename std::vector<ComPtr<I>>::const_iterator it) : m_it(it) {}
    I* operator*() const { return m_it->get(); }
    Iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    typename std::vector<ComPtr<I>>::const_iterator m_it;
  };
  Iterator begin() const { return Iterator(m_sinks.begin()); }
  Iterator end() const { return Iterator(m_sinks.end()); }

 private:
  std::vector<ComPtr<I>> m_sinks;
};
