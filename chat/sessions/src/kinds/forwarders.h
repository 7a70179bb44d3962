// The small call-back objects through which events and request replies reach a chat session.
// Each answers one interface and forwards every operation to a member function of its owner;
// an operation whose member is not set, or any operation once the owner has let go, answers 0.
// The owner holds each forwarder through a ForwarderSlot, which withdraws the subscription,
// cuts owner and members and drops the reference when the owner goes, so that a late call
// through a reference someone else still holds does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "interfaces/sessions.h"
#include "port/com.h"
#include "shared/cs_cmd.h"

namespace talkpane {

template <typename Owner, typename... Args>
using OwnerCall = HRESULT (Owner::*)(Args...);

// Owner pointer and one member per forwarded operation (in the interface's order).
template <typename Derived, typename Owner, typename Calls, typename... Interfaces>
class CForwarder : public ComObject<Derived, SingleThreadCount, Interfaces...> {
 public:
  using OwnerType = Owner;

  Owner* owner = nullptr;
  Calls calls{};

  void Clear() {
    owner = nullptr;
    calls = {};
  }

 protected:
  template <std::size_t Index, typename... Args>
  HRESULT Forward(Args... args) {
    const auto call = std::get<Index>(calls);
    if (!owner || !call) return S_OK;
    return (owner->*call)(args...);
  }
};

// Send replies of Kernel's sessions.
template <typename Owner>
class CSendResultForwarder final
    : public CForwarder<CSendResultForwarder<Owner>, Owner, std::tuple<OwnerCall<Owner, LONG, IIMMsgPack*, IBaseData*>>,
                        ISendResultSink> {
 public:
  HRESULT OnSendResult(LONG code, IIMMsgPack* pack, IBaseData* reply) override {
    return this->template Forward<0>(code, pack, reply);
  }

 private:
  ~CSendResultForwarder() override = default;
};

// Replies of keyed requests (rename, leave, profile): (code, request key, data).
template <typename Owner>
class CKeyedReplyForwarder final
    : public CForwarder<CKeyedReplyForwarder<Owner>, Owner, std::tuple<OwnerCall<Owner, LONG, DWORD, IBaseData*>>,
                        IKeyedCallbackSink3> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return this->template Forward<0>(code, key, data);
  }

 private:
  ~CKeyedReplyForwarder() override = default;
};

template <typename Owner>
class CContactInfoForwarder final : public CForwarder<CContactInfoForwarder<Owner>, Owner,
                                                      std::tuple<OwnerCall<Owner, LONG, DWORD>>, IContactIMInfoEvt> {
 public:
  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override { return this->template Forward<0>(event, uin); }
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return S_OK; }

 private:
  ~CContactInfoForwarder() override = default;
};

template <typename Owner>
class CContactStatusForwarder final
    : public CForwarder<CContactStatusForwarder<Owner>, Owner, std::tuple<OwnerCall<Owner, LONG, DWORD, IBaseData*>>,
                        IContactIMStatusEvt> {
 public:
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* data) override {
    return this->template Forward<0>(event, uin, data);
  }

 private:
  ~CContactStatusForwarder() override = default;
};

template <typename Owner>
class CChatSessionEvtForwarder final
    : public CForwarder<CChatSessionEvtForwarder<Owner>, Owner,
                        std::tuple<OwnerCall<Owner, DWORD, int, IBaseData*>, OwnerCall<Owner, DWORD, int, BOOL*>>,
                        IChatSessionEvt> {
 public:
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData* data) override {
    return this->template Forward<0>(key, event, data);
  }
  HRESULT QueryCloseSession(DWORD key, int reserved, BOOL* allow) override {
    return this->template Forward<1>(key, reserved, allow);
  }

 private:
  ~CChatSessionEvtForwarder() override = default;
};

template <typename Owner>
class CDiscussEventForwarder final
    : public CForwarder<CDiscussEventForwarder<Owner>, Owner, std::tuple<OwnerCall<Owner, LONG, DWORD, IUnknown*>>,
                        IDiscussEventSink> {
 public:
  HRESULT OnDiscussEvent(LONG event, DWORD number, IUnknown* data) override {
    return this->template Forward<0>(event, number, data);
  }
  HRESULT OnDiscussOther(LONG, DWORD, IUnknown*) override { return S_OK; }
  HRESULT OnDiscussMessages(DWORD, IBaseArray*) override { return S_OK; }

 private:
  ~CDiscussEventForwarder() override = default;
};

template <typename Owner>
class CGroupEventForwarder final
    : public CForwarder<CGroupEventForwarder<Owner>, Owner, std::tuple<OwnerCall<Owner, LONG, DWORD, std::uintptr_t>>,
                        IGroupEventSink> {
 public:
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override {
    return this->template Forward<0>(event, group, extra);
  }
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }

 private:
  ~CGroupEventForwarder() override = default;
};

// The extension object Kernel collects from the temporary session: both operations are
// unbound and answer 0.
template <typename Owner>
class CTempMsgForwarder final
    : public CForwarder<
          CTempMsgForwarder<Owner>, Owner,
          std::tuple<OwnerCall<Owner, DWORD, DWORD, IIMMsgPack*, IBaseData*>, OwnerCall<Owner, DWORD, ITempSession*>>,
          ITempMsgExtension> {
 public:
  HRESULT OnTempMsg(DWORD peer, DWORD time, IIMMsgPack* pack, IBaseData* push) override {
    return this->template Forward<0>(peer, time, pack, push);
  }
  HRESULT OnSessionChanged(DWORD peer, ITempSession* session) override {
    return this->template Forward<1>(peer, session);
  }

 private:
  ~CTempMsgForwarder() override = default;
};

// One forwarder as its owner holds it. RegisterAt subscribes it to an event point; the
// destructor withdraws it, cuts it loose and drops the owner's reference.
template <typename Forwarder, typename Interface>
class ForwarderSlot {
 public:
  explicit ForwarderSlot(typename Forwarder::OwnerType* owner) : m_forwarder(Forwarder::Make()) {
    m_forwarder->owner = owner;
  }
  ~ForwarderSlot() {
    if (m_point) (void)CsCmd::UnregisterExtension(*m_point, get());
    m_forwarder->Clear();
  }
  ForwarderSlot(const ForwarderSlot&) = delete;
  ForwarderSlot& operator=(const ForwarderSlot&) = delete;

  template <typename... Calls>
  void Bind(Calls... calls) {
    m_forwarder->calls = {calls...};
  }
  // `point` is the identifier of the forwarder's interface.
  void RegisterAt(REFGUID point) {
    if (CsCmd::RegisterExtension(point, nullptr, get())) m_point = point;
  }

  Interface* get() const { return static_cast<Interface*>(m_forwarder.get()); }
  Forwarder* Target() const { return m_forwarder.get(); }

 private:
  ComPtr<Forwarder> m_forwarder;
  std::optional<GUID> m_point;  // the point subscribed to
};

}  // namespace talkpane
