// Sinks of the buddy and group panels: lists, folders, recent contacts, micro-blog items,
// message chains, group rooms, and the call-backs of single requests; the sinks the chat
// sessions hear too are in the shared library. Slots that no unit handles keep a call-back that
// nobody sets, so they answer 0.
#pragma once

#include "interfaces/account_list.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_folders.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/msg_chain.h"
#include "interfaces/recent_contacts.h"
#include "interfaces/room_events.h"
#include "shared/event_member_sinks.h"
#include "shared/member_sink.h"

namespace homedeck::events {

// Adapts the panels' event interfaces to member functions of an Owner class. An event source calls
// the overridden interface method, which hands its arguments unchanged to Forward together with
// one call-back slot, and what Forward returns is the answer the source gets. The MemberCall
// entries of the base class type the slots in order, the first m_callback1, the second
// m_callback2, so a handler must match its entry. Here a list and its kind use slot 1, and the end
// of that kind's update uses slot 2.
template <typename Owner>
class CListUpdateSink final : public CMemberSink<CListUpdateSink<Owner>, IIMListUpdateSink, Owner,
                                                 MemberCall<Owner, LONG, IBaseArray*>, MemberCall<Owner, LONG>> {
 public:
  // The base class depends on Owner, so its members are found only through `this->`; the bare
  // names would not compile.
  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override { return this->Forward(this->m_callback1, kind, list); }
  HRESULT OnListUpdateEnd(LONG kind) override { return this->Forward(this->m_callback2, kind); }

 private:
  // Private, so a holder can neither delete the sink nor make it a local object; it is held
  // through counted references.
  ~CListUpdateSink() = default;
};

template <typename Owner>
class CContactPresentationSink final : public CMemberSink<CContactPresentationSink<Owner>, IIMContactPresentationEvent,
                                                          Owner, MemberCall<Owner, DWORD>> {
 public:
  // Takes a contact's uin, while the folder sink below takes a folder number. Both handlers have
  // the same signature, so the compiler does not notice when they are swapped.
  HRESULT OnContactFolderChanged(DWORD uin) override { return this->Forward(this->m_callback1, uin); }

 private:
  ~CContactPresentationSink() = default;
};

template <typename Owner>
class CContactFolderSink final
    : public CMemberSink<CContactFolderSink<Owner>, IIMContactFolderEvent, Owner, MemberCall<Owner, DWORD>> {
 public:
  HRESULT OnFolderChanged(DWORD folder) override { return this->Forward(this->m_callback1, folder); }

 private:
  ~CContactFolderSink() = default;
};

template <typename Owner>
class CRecentCommSink final : public CMemberSink<CRecentCommSink<Owner>, IRecentCommEvent, Owner,
                                                 MemberCall<Owner, DWORD, BYTE>, MemberCall<Owner>> {
 public:
  HRESULT OnRecentChanged(DWORD key, BYTE kind) override { return this->Forward(this->m_callback1, key, kind); }
  // Carries no key or kind, so it needs a slot of its own: the handler of slot 1 could not tell a
  // cleared list from one changed entry.
  HRESULT OnRecentCleared() override { return this->Forward(this->m_callback2); }

 private:
  ~CRecentCommSink() = default;
};

template <typename Owner>
class CMiniBlogSink final
    : public CMemberSink<CMiniBlogSink<Owner>, IMiniBlog2Evt, Owner, MemberCall<Owner, IBaseArray*>> {
 public:
  HRESULT OnCurrentMBEvt(IBaseArray* uins) override { return this->Forward(this->m_callback1, uins); }

 private:
  ~CMiniBlogSink() = default;
};

// A chain gained (call-back 1) or lost (call-back 2) messages.
template <typename Owner>
class CMsgChainChangeSink final : public CMemberSink<CMsgChainChangeSink<Owner>, IIMMsgChainSink, Owner,
                                                     MemberCall<Owner, BSTR, BSTR, BSTR, DWORD, DWORD>,
                                                     MemberCall<Owner, BSTR, BSTR, BSTR, DWORD, DWORD>> {
 public:
  // Both slots have the same five arguments, so a handler set in the wrong slot still compiles and
  // would take added messages for removed ones.
  HRESULT OnMsgAdded(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) override {
    return this->Forward(this->m_callback1, mainType, subType, key, number, count);
  }
  HRESULT OnMsgRemoved(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) override {
    return this->Forward(this->m_callback2, mainType, subType, key, number, count);
  }

 private:
  ~CMsgChainChangeSink() = default;
};

template <typename Owner>
class CGroupRoomEventSink final : public CMemberSink<CGroupRoomEventSink<Owner>, IGroupRoomEventSink, Owner,
                                                     MemberCall<Owner, DWORD, DWORD, IBaseData*>> {
 public:
  // No event is filtered out here; the handler gets every eventId and must pick its own, as
  // OnLessonEvent does with the lesson events.
  HRESULT OnGroupRoomEvent(DWORD eventId, DWORD group, IBaseData* data) override {
    return this->Forward(this->m_callback1, eventId, group, data);
  }

 private:
  ~CGroupRoomEventSink() = default;
};

// The call-back of a single request (folder add, rename and delete, contact move).
template <typename Owner>
class CRequestSink final
    : public CMemberSink<CRequestSink<Owner>, ISinkHelper, Owner, MemberCall<Owner, LONG, IBaseData*>> {
 public:
  // The answer names no request, only its code and data, so an owner with several requests under
  // way cannot tell them apart by the arguments.
  HRESULT OnResult(LONG code, IBaseData* data) override { return this->Forward(this->m_callback1, code, data); }

 private:
  ~CRequestSink() = default;
};

// The three aliases differ only in the interface they implement. They are still distinct types, so
// a sink made for one interface does not fit where another is expected.
template <typename Owner>
using CGroupOpCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink>;
template <typename Owner>
using CContactRelationCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink2>;
template <typename Owner>
using CDiscussOpCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink3>;

}  // namespace homedeck::events
