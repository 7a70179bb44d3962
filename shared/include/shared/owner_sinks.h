// Call-back objects that hand their one call to a member function of an owner and hold no
// reference to it. The owner detaches them before it goes: whoever still holds one (a timer
// service, a pending request) then gets S_OK and reaches nothing. A handler may return void
// (the call answers S_OK) or HRESULT (its result is the answer).
#pragma once

#include <functional>
#include <type_traits>
#include <variant>

#include "interfaces/callback_sinks.h"
#include "interfaces/timer_sink.h"
#include "port/com.h"

namespace owner_sinks {

// Calls the member held in `handler` on `owner`; one that has no result answers S_OK.
template <typename Owner, typename Handler, typename... Args>
HRESULT CallOwner(Owner* owner, const Handler& handler, Args... args) {
  return std::visit(
      [&](auto member) -> HRESULT {
        if constexpr (std::is_void_v<std::invoke_result_t<decltype(member), Owner*, Args...>>) {
          std::invoke(member, owner, args...);
          return S_OK;
        } else {
          return std::invoke(member, owner, args...);
        }
      },
      handler);
}

}  // namespace owner_sinks

// A timer, idle or posted call for `Owner`. The member takes the timer id, or nothing when
// the owner has one timer only.
template <typename Owner>
class OwnerTimerSink final : public ComObject<OwnerTimerSink<Owner>, SingleThreadCount, ITimerSink> {
 public:
  using Handler = std::variant<void (Owner::*)(UINT id), HRESULT (Owner::*)(UINT id)>;
  using PlainHandler = std::variant<void (Owner::*)(), HRESULT (Owner::*)()>;

  OwnerTimerSink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  OwnerTimerSink(Owner* owner, PlainHandler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnTimer(UINT id) override {
    if (!m_owner) return S_OK;
    if (const auto* withId = std::get_if<Handler>(&m_handler)) return owner_sinks::CallOwner(m_owner, *withId, id);
    return owner_sinks::CallOwner(m_owner, std::get<PlainHandler>(m_handler));
  }

 private:
  ~OwnerTimerSink() = default;

  Owner* m_owner;
  std::variant<Handler, PlainHandler> m_handler;
};

// A keyed result call-back (result code, request key, result data) for `Owner`.
template <typename Owner>
class OwnerKeyedSink final : public ComObject<OwnerKeyedSink<Owner>, SingleThreadCount, IKeyedCallbackSink> {
 public:
  using Handler = std::variant<void (Owner::*)(LONG code, DWORD key, IBaseData* data),
                               HRESULT (Owner::*)(LONG code, DWORD key, IBaseData* data)>;

  OwnerKeyedSink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return m_owner ? owner_sinks::CallOwner(m_owner, m_handler, code, key, data) : S_OK;
  }

 private:
  ~OwnerKeyedSink() = default;

  Owner* m_owner;
  Handler m_handler;
};
