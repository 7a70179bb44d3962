// The call-back objects through which Kernel's events and request results reach a window or
// session. One sink class per interface; each operation forwards its arguments to one member
// function of the owner. The owner holds one reference for its whole life and
// tears the sink down with ReleaseCallbackSink, which cuts owner and call-backs first, so an
// event or result that arrives later (another holder still keeps the object) answers 0.
#pragma once

#include <cstddef>
#include <type_traits>

#include "port/com.h"

// A member function of the owner that an operation forwards to.
template <typename Owner, typename... Args>
using MemberCall = HRESULT (Owner::*)(Args...);

// The common part of every sink: plain reference count, owner pointer (not counted) and up
// to three call-backs. A slot that no unit handles keeps its call-back type std::nullptr_t.
template <typename Derived, typename Interface, typename Owner, typename Callback1, typename Callback2 = std::nullptr_t,
          typename Callback3 = std::nullptr_t>
class CMemberSink : public ComObject<Derived, SingleThreadCount, Interface> {
 public:
  using OwnerType = Owner;

  Owner* m_owner = nullptr;
  Callback1 m_callback1{};
  Callback2 m_callback2{};
  Callback3 m_callback3{};

  // Owner and every call-back become null; later calls answer 0.
  void Clear() {
    m_owner = nullptr;
    m_callback1 = {};
    m_callback2 = {};
    m_callback3 = {};
  }

 protected:
  // Calls `callback` on the owner with the arguments unchanged; 0 when either is missing.
  template <typename Callback, typename... Args>
  HRESULT Forward(Callback callback, Args... args) {
    if constexpr (std::is_null_pointer_v<Callback>) {
      return S_OK;
    } else {
      if (!m_owner || !callback) return S_OK;
      return (m_owner->*callback)(args...);
    }
  }
};

// A new sink of `Sink` with one reference (the owner's) and its owner set; call-backs null.
template <typename Sink>
ComPtr<Sink> CreateMemberSink(typename Sink::OwnerType* owner) {
  ComPtr<Sink> sink = ComPtr<Sink>::Adopt(new Sink());
  sink->AddRef();
  sink->m_owner = owner;
  return sink;
}

// Cuts the sink loose (owner and call-backs null) and drops the owner's reference.
template <typename Sink>
void ReleaseCallbackSink(ComPtr<Sink>& sink) {
  if (!sink) return;
  sink->Clear();
  sink.reset();
}
