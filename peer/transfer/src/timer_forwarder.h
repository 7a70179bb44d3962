// A timer call-back that forwards to a member of its owner until the owner detaches it, so
// a timer firing after the owner went does nothing.
#pragma once

#include "interfaces/timer_sink.h"

namespace peerway {

template <typename Owner>
class CTimerForwarder final : public ComObject<CTimerForwarder<Owner>, SingleThreadCount, ITimerSink> {
 public:
  using Member = void (Owner::*)(UINT id);
  CTimerForwarder(Owner* owner, Member member) : m_owner(owner), m_member(member) {}
  HRESULT OnTimer(UINT id) override {
    if (m_owner) (m_owner->*m_member)(id);
    return S_OK;
  }
  void Detach() { m_owner = nullptr; }

 private:
  friend class ComObject<CTimerForwarder<Owner>, SingleThreadCount, ITimerSink>;
  ~CTimerForwarder() override = default;
  Owner* m_owner;
  Member m_member;
};

}  // namespace peerway
