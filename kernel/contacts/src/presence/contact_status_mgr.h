// The contact status component: statuses of buddies, group members and single users, rich
// status, temporary-online marks, the own status and the automatic status.
#pragma once

#include <map>
#include <optional>

#include "interfaces/contact_relation.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "presence/auto_status.h"
#include "presence/component_base.h"
#include "services/service_source.h"
#include "shared/owner_sinks.h"

namespace presence {

// Declares the component that keeps contact statuses, and one object plays all its roles: status
// store, own-status setter, and receiver of packets, relation changes and login events. Callers
// that start an update pass a sink, and the waiter members below hold sinks for the buddy,
// contact, group and rich status requests. Records and temporary-online entries are kept per Uin.
// The destructor is private, so code outside the class cannot put an instance on the stack or
// delete it.
class ZV_TEST_API CContactStatusMgr final
    : public CComponentObject<CContactStatusMgr, IContactStatusMgr, IContactSelfStatus, ICSReceiverSink,
                              IContactRelationEvt, IIMLoginEventSink> {
 public:
  // Timer ids reach the object through the single OnTimer(UINT), so each must stay distinct.
  static constexpr UINT kPollTimer = 1;
  static constexpr UINT kTempOnlineTimer = 2;
  static constexpr UINT kRelationRefreshCall = 5;
  // Ten seconds, given in milliseconds, whereas RestartPoll takes its interval in seconds; the two
  // units must not be mixed.
  static constexpr DWORD kBusyRequestLimitMs = 10000;
  // Pages of buddy statuses followed for one update; a server that keeps sending cookies
  // beyond them ends the update as a failure.
  static constexpr DWORD kMaxBuddyPages = 100;

  explicit CContactStatusMgr(ServiceSource services = kernel::PlatformService);

  // IContactStatusMgr
  HRESULT GetStatus(DWORD uin, WORD* status) override;
  HRESULT GetRichStatusItems(DWORD uin, IBaseArray** items) override;
  HRESULT UpdateBuddyStatus(ISinkHelper* sink) override;
  HRESULT CancelUpdateBuddyStatus(ISinkHelper* sink) override;
  HRESULT AddRichStatus(WORD type, IBaseData* item, IKeyedSinkBase* sink) override;
  HRESULT CancelAddRichStatus(WORD type, IKeyedSinkBase* sink) override;
  HRESULT RemoveRichStatus(WORD type, IKeyedSinkBase* sink) override;
  HRESULT CancelRemoveRichStatus(WORD type, IKeyedSinkBase* sink) override;
  HRESULT UpdateGroupMembersStatus(DWORD group, IBaseArray* uins, IKeyedSinkBase* sink) override;
  HRESULT CancelGroupStatusSink(DWORD group, IKeyedSinkBase* sink) override;
  // Takes no sink, so unlike CancelGroupStatusSink it cannot single out one waiter of the group.
  HRESULT CancelGroupStatusRequest(DWORD group) override;
  HRESULT UpdateContactStatus(DWORD uin, IKeyedSinkBase* sink) override;
  // Takes no Uin, so a sink that waits for several users cannot name just one of them here.
  HRESULT CancelUpdateContactStatus(IKeyedSinkBase* sink) override;
  HRESULT SetAutoChangeConfig(IBaseData* config) override;
  HRESULT GetAutoChangeConfig(IBaseData** config) override;

  // IContactSelfStatus
  HRESULT SetSelfUin(DWORD uin) override;
  HRESULT ChangeSelfStatus(WORD status) override;
  HRESULT SetTempOnline(DWORD uin) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Call-backs handed out through GetExtension.
  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override;
  HRESULT OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) override;
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG, LONG) override { return S_OK; }

  void OnTimer(UINT id);

  // The reference points into this object and is valid only as long as the manager lives.
  AutoStatus& Automatic() { return m_automatic; }
  int TempOnlineMinutes(DWORD uin) const;

 private:
  ~CContactStatusMgr() override;

  // Declared ahead of the other data members, so it is built first and destroyed last.
  ServiceSource m_services;

  // The plain pointer carries no ownership in its type, unlike CopyItems, whose ComPtr holds a
  // reference for the caller.
  IBaseData* Record(DWORD uin);
  HRESULT SetStatus(DWORD uin, WORD status, bool force);
  HRESULT ApplyStatusRecord(IBaseData* record, bool force);
  void CommitRichItems(DWORD uin, IBaseArray* items);
  void FireEvent(LONG event, DWORD uin, IBaseData* record);
  ComPtr<IBaseArray> CopyItems(DWORD uin);

  HRESULT SendBuddyPage(IBaseData* cookieSource);
  HRESULT SendRichStatus(BYTE op, WORD type, const QString& info);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void OnBuddyReply(IBaseData* reply, IBaseData* request);
  void FinishBuddyRequest(LONG code, IBaseData* data, WORD interval);
  void OnContactReply(IBaseData* reply, IBaseData* request);
  void OnGroupReply(IBaseData* reply, IBaseData* request);
  void OnRichReply(IBaseData* reply, IBaseData* request);
  CKeyedSinkMap* RichWaiters(BYTE op);
  void RestartPoll(WORD intervalSec);
  void CancelGroupWaiters(DWORD group);
  void TickTempOnline();
  // The own status; none while the own account is not known.
  std::optional<WORD> OwnStatus();

  // Erasing an entry or clearing the map releases the reference that its ComPtr holds.
  std::map<DWORD, ComPtr<IBaseData>> m_records;
  std::map<DWORD, int> m_tempOnline;
  // Holds 0 from construction on, so a comparison with it has to allow for the time before an
  // account is set.
  DWORD m_selfUin = 0;
  // A buddy update covers the whole list and has no Uin or group to file a sink under, hence a
  // plain list instead of a keyed map.
  CCallbackSinkList m_buddyWaiters;
  CKeyedSinkMap m_contactWaiters;
  // Separate maps keep the number ranges apart: a group, a Uin and a rich status type may all have
  // the value 5 without their waiters mixing.
  CKeyedSinkMap m_groupWaiters;
  CKeyedSinkMap m_addWaiters;
  CKeyedSinkMap m_removeWaiters;
  // The page limit holds for one update, so this count must start again from 0 with each.
  DWORD m_buddyPages = 0;
  DWORD m_buddyStamp = 0;
  // A flag of its own tells whether a stamp exists, so that 0 remains usable as a stamp value.
  bool m_buddyStampSet = false;
  DWORD m_groupStamp = 0;
  bool m_groupStampSet = false;
  bool m_tempTimerRunning = false;
  // Releasing this pointer drops only this object's reference; the helper lives on while another
  // holder has one.
  ComPtr<CSReplyAdapter<CContactStatusMgr>> m_adapter;
  ComPtr<OwnerTimerSink<CContactStatusMgr>> m_timers;
  AutoStatus m_automatic;
};

}  // namespace presence
