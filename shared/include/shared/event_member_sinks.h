// Sinks of the events and request results that both the main window's panels and the chat
// sessions hear: contact status and information, temporary sessions, groups, discussions, and
// the keyed call-backs of single requests. Slots that an owner does not handle keep a call-back
// that nobody sets, so they answer 0.
#pragma once

#include <cstdint>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "interfaces/sessions.h"
#include "shared/member_sink.h"

// Adapts event and request-result interfaces to member functions of an owner object. Each override
// passes its arguments to Forward with one stored call-back, and the owner's HRESULT goes back to
// the caller unchanged. CreateMemberSink sets the owner but leaves the call-backs null, so the
// owner has to fill them in before events can reach it. The owner pointer is not counted;
// ReleaseCallbackSink must run before the owner is destroyed, or a sink still held elsewhere would
// call through a dangling pointer.
template <typename Owner>
class CContactStatusSink final : public CMemberSink<CContactStatusSink<Owner>, IContactIMStatusEvt, Owner,
                                                    MemberCall<Owner, LONG, DWORD, IBaseData*>> {
 public:
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    return this->Forward(this->m_callback1, event, uin, record);
  }

 private:
  // Private, so outside code can neither put a sink on the stack nor delete it; its life ends
  // through the reference count.
  ~CContactStatusSink() = default;
};

template <typename Owner>
class CContactInfoSink final
    : public CMemberSink<CContactInfoSink<Owner>, IContactIMInfoEvt, Owner, MemberCall<Owner, LONG, DWORD>,
                         MemberCall<Owner, LONG, IBaseArray*>> {
 public:
  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override { return this->Forward(this->m_callback1, event, uin); }
  // Tested separately from call-back 1: an owner that sets only m_callback1 gets the
  // single-contact events, while this one answers S_OK.
  HRESULT OnContactIMInfoListEvt(LONG event, IBaseArray* changes) override {
    return this->Forward(this->m_callback2, event, changes);
  }

 private:
  ~CContactInfoSink() = default;
};

template <typename Owner>
class CTempSessionSink final : public CMemberSink<CTempSessionSink<Owner>, ITempMsgExtension, Owner,
                                                  MemberCall<Owner, DWORD, DWORD, IIMMsgPack*, IBaseData*>,
                                                  MemberCall<Owner, DWORD, ITempSession*>> {
 public:
  // Both object pointers are passed on without an added reference, so a handler that keeps one
  // beyond the call has to take its own.
  HRESULT OnTempMsg(DWORD peer, DWORD time, IIMMsgPack* pack, IBaseData* push) override {
    return this->Forward(this->m_callback1, peer, time, pack, push);
  }
  HRESULT OnSessionChanged(DWORD peer, ITempSession* session) override {
    return this->Forward(this->m_callback2, peer, session);
  }

 private:
  ~CTempSessionSink() = default;
};

template <typename Owner>
class CGroupEventSink final
    : public CMemberSink<CGroupEventSink<Owner>, IGroupEventSink, Owner, MemberCall<Owner, LONG, DWORD, std::uintptr_t>,
                         MemberCall<Owner, LONG, DWORD, IBaseData*>, MemberCall<Owner, DWORD, IBaseArray*>> {
 public:
  // The value of extra travels as a plain integer; nothing here interprets it or manages the life
  // of anything it may refer to.
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override {
    return this->Forward(this->m_callback1, event, group, extra);
  }
  HRESULT OnGroupSysMsgEvent(LONG kind, DWORD group, IBaseData* notice) override {
    return this->Forward(this->m_callback2, kind, group, notice);
  }
  HRESULT OnGroupMessages(DWORD group, IBaseArray* messages) override {
    return this->Forward(this->m_callback3, group, messages);
  }

 private:
  ~CGroupEventSink() = default;
};

// Slot 3 → call-back 1, slot 4 → call-back 3, slot 5 → call-back 2.
template <typename Owner>
class CDiscussEventSink final
    : public CMemberSink<CDiscussEventSink<Owner>, IDiscussEventSink, Owner, MemberCall<Owner, LONG, DWORD, IUnknown*>,
                         MemberCall<Owner, DWORD, IBaseArray*>, MemberCall<Owner, LONG, DWORD, IUnknown*>> {
 public:
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) override {
    return this->Forward(this->m_callback1, event, discussion, data);
  }
  // Call-backs 1 and 3 have the same type, so exchanging them here or in the owner's set-up
  // compiles and silently sends events to the wrong handler.
  HRESULT OnDiscussOther(LONG event, DWORD discussion, IUnknown* data) override {
    return this->Forward(this->m_callback3, event, discussion, data);
  }
  HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* messages) override {
    return this->Forward(this->m_callback2, discussion, messages);
  }

 private:
  ~CDiscussEventSink() = default;
};

// The keyed call-backs of single requests (quit a group, delete a contact, leave or rename a
// discussion, read a profile).
template <typename Owner, typename Interface>
class CKeyedRequestSink final : public CMemberSink<CKeyedRequestSink<Owner, Interface>, Interface, Owner,
                                                   MemberCall<Owner, LONG, DWORD, IBaseData*>> {
 public:
  // The override compiles only if Interface declares OnResult with this signature. The key is
  // handed on unchecked, so a handler serving several requests has to tell them apart by it.
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return this->Forward(this->m_callback1, code, key, data);
  }

 private:
  ~CKeyedRequestSink() = default;
};
