// Call-back objects that forward each operation of a call-back interface to a member function
// of their owner. The owner holds its adapter with a reference, registers it wherever the
// call-back is wanted and detaches it before releasing it, so that a late call (the adapter
// may outlive the owner in someone's sink list) does nothing and answers 0, as does an
// operation for which the owner set no member.
//
// An adapter for another interface derives from BoundMethods<Owner> and its interface, and
// forwards each operation through Forward.
#pragma once

#include <atomic>
#include <type_traits>

#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/timer_sink.h"
#include "port/com.h"

namespace peerway {

template <typename Owner>
class BoundMethods {
 public:
  // The owner calls this before it goes; calls from then on do nothing.
  void Detach() { m_owner.store(nullptr, std::memory_order_release); }

 protected:
  explicit BoundMethods(Owner* owner) : m_owner(owner) {}

  template <typename Method, typename... Args>
  HRESULT Forward(Method method, Args... args) const {
    Owner* owner = m_owner.load(std::memory_order_acquire);
    if (!owner || !method) return 0;
    if constexpr (std::is_void_v<decltype((owner->*method)(args...))>) {
      (owner->*method)(args...);
      return S_OK;
    } else {
      return (owner->*method)(args...);
    }
  }

 private:
  std::atomic<Owner*> m_owner;
};

// The reply sink of a client-server request.
template <typename Owner>
class CCsReplyAdapter final : public ComObject<CCsReplyAdapter<Owner>, AtomicCount, ICSReplySink>,
                              public BoundMethods<Owner> {
 public:
  using ReplyMethod = HRESULT (Owner::*)(IBaseData* reply, IBaseData* request);
  using TimeOutMethod = HRESULT (Owner::*)(IBaseData* request);

  CCsReplyAdapter(Owner* owner, ReplyMethod onReply, TimeOutMethod onTimeOut)
      : BoundMethods<Owner>(owner), m_onReply(onReply), m_onTimeOut(onTimeOut) {}

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override { return this->Forward(m_onReply, reply, request); }
  HRESULT OnTimeOut(IBaseData* request) override { return this->Forward(m_onTimeOut, request); }

 private:
  ~CCsReplyAdapter() override = default;

  ReplyMethod m_onReply;
  TimeOutMethod m_onTimeOut;
};

// The sink of server pushes.
template <typename Owner>
class CCsReceiverAdapter final : public ComObject<CCsReceiverAdapter<Owner>, AtomicCount, ICSReceiverSink>,
                                 public BoundMethods<Owner> {
 public:
  using ReceiveMethod = HRESULT (Owner::*)(DWORD subCommand, IBaseData* header, IBuffer* body);

  CCsReceiverAdapter(Owner* owner, ReceiveMethod onReceive) : BoundMethods<Owner>(owner), m_onReceive(onReceive) {}

  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override {
    return this->Forward(m_onReceive, subCommand, header, body);
  }

 private:
  ~CCsReceiverAdapter() override = default;

  ReceiveMethod m_onReceive;
};

// The sink of a plain object's timers.
template <typename Owner>
class CTimerAdapter final : public ComObject<CTimerAdapter<Owner>, AtomicCount, ITimerSink>,
                            public BoundMethods<Owner> {
 public:
  using TimerMethod = void (Owner::*)(UINT id);

  CTimerAdapter(Owner* owner, TimerMethod onTimer) : BoundMethods<Owner>(owner), m_onTimer(onTimer) {}

  HRESULT OnTimer(UINT id) override { return this->Forward(m_onTimer, id); }

 private:
  ~CTimerAdapter() override = default;

  TimerMethod m_onTimer;
};

}  // namespace peerway
