// The small reference-counted objects through which Sundrix's classes hear the call-backs that
// the shared library has no sink for (request helpers, Kernel's buddy events). Others keep them,
// possibly longer than the class that made them lives: the class detaches them before letting
// go, and a detached adapter answers 0 to every call and does nothing. Areas add
// specializations for their own event sinks.
#pragma once

#include <tuple>

#include "interfaces/callback_sinks.h"
#include "port/com.h"

namespace sundrix {

// The owner and its handlers, one per operation of the sink (a null entry is a no-op).
template <typename Owner, typename... Entries>
class SinkEntries {
 public:
  void Attach(Owner* owner, Entries... entries) {
    m_owner = owner;
    m_entries = std::tuple<Entries...>(entries...);
  }
  void Detach() {
    m_owner = nullptr;
    m_entries = {};
  }

 protected:
  template <std::size_t N, typename... Args>
  HRESULT Call(Args... args) const {
    const auto entry = std::get<N>(m_entries);
    if (!m_owner || !entry) return 0;
    return (m_owner->*entry)(args...);
  }

 private:
  Owner* m_owner = nullptr;
  std::tuple<Entries...> m_entries{};
};

template <typename Owner, typename Sink>
class CEventSinkAdapter;

template <typename Owner>
class CEventSinkAdapter<Owner, ISinkHelper> final
    : public ComObject<CEventSinkAdapter<Owner, ISinkHelper>, SingleThreadCount, ISinkHelper>,
      public SinkEntries<Owner, HRESULT (Owner::*)(LONG, IBaseData*)> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override { return this->template Call<0>(code, data); }

 private:
  ~CEventSinkAdapter() = default;
};

}  // namespace sundrix
