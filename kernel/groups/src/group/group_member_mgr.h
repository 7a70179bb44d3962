// CGroupMemberMgr: the member list of one group (records keyed by Uin in the user's
// information store, aspect "Group<number>"), member questions, and the status poll that
// asks the contact status service for at most 200 members at a time. Main thread only.
#pragma once

#include <map>

#include "group/group_waiters.h"
#include "interfaces/group_managers.h"
#include "interfaces/platform_core.h"
#include "kernel/groups/group.h"
#include "services/service_source.h"
#include "shared/event_member_sinks.h"
#include "shared/member_sink.h"
#include "shared/owner_sinks.h"

struct IIMInfoAspect;

namespace groups {

class CGroupMemberMgr final : public ComObject<CGroupMemberMgr, SingleThreadCount, IGroupMemberMgr,
                                               DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  static constexpr UINT kBatchSize = 200;
  static constexpr DWORD kPollTimerMs = 30000;
  static constexpr DWORD kMinPollIntervalMs = 300000;

  explicit CGroupMemberMgr(ServiceSource services = kernel::PlatformService);

  void Init(DWORD number, IGroup* owner);
  // Starts a sweep over every stored member: false when there is nothing to ask or no service.
  bool StartStatusSweep();
  void OnStatusPollTimer();
  void OnStatusReply(LONG code, DWORD key, IBaseData* data);
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record);
  void OnMembersInfoResult(LONG code, DWORD key, IBaseData* data);
  DWORD PollIntervalMs() const { return m_pollInterval; }
  bool IsPolling() const { return m_polling; }

  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IGroupMemberMgr
  HRESULT FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT FetchAllMembersInfo(IGroupRequestCallback* callback) override;
  HRESULT GetMemberInfo(DWORD uin, IBaseData** info) override;
  HRESULT GetMember(DWORD uin, IBaseData** member) override;
  HRESULT GetMemberList(IBaseArray** members) override;
  HRESULT GetSelfRole(BOOL* admin, BOOL* owner) override;
  HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) override;
  HRESULT GetOwnerUin(DWORD* uin) override;
  HRESULT GetMemberName(DWORD uin, BSTR* name) override;
  HRESULT GetMemberStatus(DWORD uin, WORD* status) override;
  HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) override;
  HRESULT GetMemberGender(DWORD uin, BYTE* gender) override;
  HRESULT StartStatusPolling() override;
  HRESULT StopStatusPolling() override;
  HRESULT UpdateMemberList(IBaseData* reply, BOOL firstLogin, DWORD* owner) override;
  HRESULT SetOwnerUin(DWORD uin) override;
  HRESULT SetMemberIdentity(DWORD uin, DWORD identity) override;
  HRESULT CheckSelfIdentity() override;
  HRESULT MarkChanged() override;
  HRESULT SetMemberRoomId(DWORD uin, DWORD room) override;
  HRESULT SetMemberLessonStatus(DWORD uin, DWORD status) override;
  HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) override;

 private:
  ~CGroupMemberMgr() override;

  void TellWaitersCancelled();
  ComPtr<IBaseData> StoredRecord(DWORD uin) const;
  ComPtr<IBaseArray> StoredUins() const;
  HRESULT SetMemberValue(DWORD uin, const char16_t* key, DWORD value);
  // Moves up to kBatchSize Uins from the poll list into a batch and asks for their status.
  bool SendNextBatch();
  void RestartPollTimer(DWORD intervalMs);

  ServiceSource m_services;
  DWORD m_number = 0;
  DWORD m_ownerUin = 0;
  bool m_polling = false;
  std::map<DWORD, ComPtr<IBaseData>> m_pending;
  ComPtr<IIMInfoAspect> m_store;
  ComPtr<IGroup> m_owner;
  ComPtr<OwnerTimerSink<CGroupMemberMgr>> m_pollSink;
  ComPtr<OwnerKeyedSink<CGroupMemberMgr>> m_statusSink;
  ComPtr<CContactStatusSink<CGroupMemberMgr>> m_statusEvents;
  bool m_statusEventsRegistered = false;
  WaiterList<IGroupRequestCallback> m_infoWaiters;
  ComPtr<OwnerKeyedSink<CGroupMemberMgr>> m_infoSink;
  ComPtr<IBaseArray> m_pollList;
  DWORD m_sweepStart = 0;
  DWORD m_sweepEnd = 0;
  UINT m_sweepSize = 0;
  DWORD m_pollInterval = kMinPollIntervalMs;
};

}  // namespace groups
