// Sinks of the buddy and group panels: contact status, information, lists, folders, recent
// contacts, temporary sessions, micro-blog items, message chains, groups, discussions, group
// rooms, and the call-backs of single requests. Slots that no unit handles keep a call-back
// that nobody sets, so they answer 0.
#pragma once

#include <cstdint>

#include "events/member_sink.h"
#include "interfaces/account_list.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/msg_chain.h"
#include "interfaces/recent_contacts.h"
#include "interfaces/room_events.h"
#include "interfaces/sessions.h"

namespace homedeck::events {

template <typename Owner>
class CContactStatusSink final : public CMemberSink<CContactStatusSink<Owner>, IContactIMStatusEvt, Owner,
                                                    MemberCall<Owner, LONG, DWORD, IBaseData*>> {
 public:
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    return this->Forward(this->m_callback1, event, uin, record);
  }

 private:
  ~CContactStatusSink() = default;
};

template <typename Owner>
class CContactInfoSink final
    : public CMemberSink<CContactInfoSink<Owner>, IContactIMInfoEvt, Owner, MemberCall<Owner, LONG, DWORD>,
                         MemberCall<Owner, LONG, IBaseArray*>> {
 public:
  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override { return this->Forward(this->m_callback1, event, uin); }
  HRESULT OnContactIMInfoListEvt(LONG event, IBaseArray* changes) override {
    return this->Forward(this->m_callback2, event, changes);
  }

 private:
  ~CContactInfoSink() = default;
};

template <typename Owner>
class CListUpdateSink final : public CMemberSink<CListUpdateSink<Owner>, IIMListUpdateSink, Owner,
                                                 MemberCall<Owner, LONG, IBaseArray*>, MemberCall<Owner, LONG>> {
 public:
  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override { return this->Forward(this->m_callback1, kind, list); }
  HRESULT OnListUpdateEnd(LONG kind) override { return this->Forward(this->m_callback2, kind); }

 private:
  ~CListUpdateSink() = default;
};

template <typename Owner>
class CContactPresentationSink final : public CMemberSink<CContactPresentationSink<Owner>, IIMContactPresentationEvent,
                                                          Owner, MemberCall<Owner, DWORD>> {
 public:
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
  HRESULT OnRecentCleared() override { return this->Forward(this->m_callback2); }

 private:
  ~CRecentCommSink() = default;
};

template <typename Owner>
class CTempSessionSink final : public CMemberSink<CTempSessionSink<Owner>, ITempMsgExtension, Owner,
                                                  MemberCall<Owner, DWORD, DWORD, IIMMsgPack*, IBaseData*>,
                                                  MemberCall<Owner, DWORD, ITempSession*>> {
 public:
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
class CGroupEventSink final
    : public CMemberSink<CGroupEventSink<Owner>, IGroupEventSink, Owner, MemberCall<Owner, LONG, DWORD, std::uintptr_t>,
                         MemberCall<Owner, LONG, DWORD, IBaseData*>, MemberCall<Owner, DWORD, IBaseArray*>> {
 public:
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
  HRESULT OnDiscussOther(LONG event, DWORD discussion, IUnknown* data) override {
    return this->Forward(this->m_callback3, event, discussion, data);
  }
  HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* messages) override {
    return this->Forward(this->m_callback2, discussion, messages);
  }

 private:
  ~CDiscussEventSink() = default;
};

template <typename Owner>
class CGroupRoomEventSink final : public CMemberSink<CGroupRoomEventSink<Owner>, IGroupRoomEventSink, Owner,
                                                     MemberCall<Owner, DWORD, DWORD, IBaseData*>> {
 public:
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
  HRESULT OnResult(LONG code, IBaseData* data) override { return this->Forward(this->m_callback1, code, data); }

 private:
  ~CRequestSink() = default;
};

// The keyed call-backs of single requests: quit a group, delete a contact, quit a discussion.
template <typename Owner, typename Interface>
class CKeyedRequestSink final : public CMemberSink<CKeyedRequestSink<Owner, Interface>, Interface, Owner,
                                                   MemberCall<Owner, LONG, DWORD, IBaseData*>> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return this->Forward(this->m_callback1, code, key, data);
  }

 private:
  ~CKeyedRequestSink() = default;
};

template <typename Owner>
using CGroupOpCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink>;
template <typename Owner>
using CContactRelationCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink2>;
template <typename Owner>
using CDiscussOpCallbackSink = CKeyedRequestSink<Owner, IKeyedCallbackSink3>;

}  // namespace homedeck::events
