// The call-back objects through which events and request replies reach a chat session: the
// shared member sinks, and the two only a session hears (send replies, chat-session events).
// The session holds each through a MemberSinkSlot, which withdraws the subscription, cuts owner
// and call-backs and drops the reference when the session goes, so that a late call through a
// reference someone else still holds does nothing.
#pragma once

#include <optional>

#include "interfaces/chat_session.h"
#include "interfaces/sessions.h"
#include "port/com.h"
#include "shared/cs_cmd.h"
#include "shared/event_member_sinks.h"
#include "shared/member_sink.h"

namespace talkpane {

// Send replies of Kernel's sessions.
template <typename Owner>
class CSendResultSink final : public CMemberSink<CSendResultSink<Owner>, ISendResultSink, Owner,
                                                 MemberCall<Owner, LONG, IIMMsgPack*, IBaseData*>> {
 public:
  HRESULT OnSendResult(LONG code, IIMMsgPack* pack, IBaseData* reply) override {
    return this->Forward(this->m_callback1, code, pack, reply);
  }

 private:
  ~CSendResultSink() = default;
};

template <typename Owner>
class CChatSessionEvtSink final
    : public CMemberSink<CChatSessionEvtSink<Owner>, IChatSessionEvt, Owner, MemberCall<Owner, DWORD, int, IBaseData*>,
                         MemberCall<Owner, DWORD, int, BOOL*>> {
 public:
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData* data) override {
    return this->Forward(this->m_callback1, key, event, data);
  }
  HRESULT QueryCloseSession(DWORD key, int reserved, BOOL* allow) override {
    return this->Forward(this->m_callback2, key, reserved, allow);
  }

 private:
  ~CChatSessionEvtSink() = default;
};

// One sink as its owner holds it. Bind sets its call-backs in order; RegisterAt subscribes it to
// an event point; the destructor withdraws it, cuts it loose and drops the owner's reference.
template <typename Sink, typename Interface>
class MemberSinkSlot {
 public:
  explicit MemberSinkSlot(typename Sink::OwnerType* owner) : m_sink(CreateMemberSink<Sink>(owner)) {}
  ~MemberSinkSlot() {
    if (m_point) (void)CsCmd::UnregisterExtension(*m_point, get());
    ReleaseCallbackSink(m_sink);
  }
  MemberSinkSlot(const MemberSinkSlot&) = delete;
  MemberSinkSlot& operator=(const MemberSinkSlot&) = delete;

  template <typename Call1>
  void Bind(Call1 call1) {
    m_sink->m_callback1 = call1;
  }
  template <typename Call1, typename Call2>
  void Bind(Call1 call1, Call2 call2) {
    m_sink->m_callback1 = call1;
    m_sink->m_callback2 = call2;
  }
  // `point` is the identifier of the sink's interface.
  void RegisterAt(REFGUID point) {
    if (CsCmd::RegisterExtension(point, nullptr, get())) m_point = point;
  }

  Interface* get() const { return static_cast<Interface*>(m_sink.get()); }

 private:
  ComPtr<Sink> m_sink;
  std::optional<GUID> m_point;  // the point subscribed to
};

}  // namespace talkpane
