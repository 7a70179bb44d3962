// CGroupInfoMgr: the information record of one group, its sequence numbers and the user's
// receive settings; fetches the record and the member list (GetGroupInfo) and the sequence
// number (GetGroupInfoSeq). Main thread only.
#pragma once

#include "group/group_waiters.h"
#include "interfaces/group_managers.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/groups/group.h"
#include "services/service_source.h"

namespace groups {

class CGroupInfoMgr final
    : public ComObject<CGroupInfoMgr, SingleThreadCount, IGroupInfoMgr, DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  explicit CGroupInfoMgr(ServiceSource services = kernel::PlatformService);

  void Init(DWORD number, IGroup* owner);
  void ResetLoginFlags();
  [[nodiscard]] bool SendGetGroupInfo(bool firstLogin);
  HRESULT DispatchReply(IBaseData* reply, IBaseData* request);
  HRESULT DispatchTimeOut(IBaseData* request);

  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IGroupInfoMgr
  HRESULT GetInfo(IBaseData** info) override;
  HRESULT FetchInfo(IGroupRequestCallback* callback) override;
  HRESULT FetchInfoSeq(IGroupRequestCallback* callback) override;
  HRESULT SetPriorRecvMsgType(BYTE type) override;
  HRESULT SetSaveToServer(BOOL save) override;
  HRESULT UpdateFromListEntry(IBaseData* entry) override;
  HRESULT CopyFromReply(IBaseData* reply) override;
  HRESULT CopyFromModify(IBaseData* request) override;
  HRESULT SetInfoSeq(DWORD seq) override;
  HRESULT GetInfoSeq(DWORD* seq) override;
  HRESULT SetLocalSeq(DWORD seq) override;
  HRESULT SetOwnerUin(DWORD uin) override;
  HRESULT SetInfo(IBaseData* data) override;
  HRESULT SaveToGroupList() override;
  HRESULT SetRecvMsgType(BYTE type) override;
  HRESULT NeedUpdate(BOOL* needed) override;
  HRESULT SetMemberFlag(BYTE flag) override;

 private:
  ~CGroupInfoMgr() override;

  void OnGroupInfoReply(IBaseData* reply, IBaseData* request);
  void OnGroupInfoSeqReply(IBaseData* reply, IBaseData* request);
  ComPtr<IGroupMemberMgr> MemberMgr() const;
  // Removes the first type-2 channel's priority entry (flag 0) or adds it (flag non-zero).
  void UpdateChannelPriority(BYTE flag);

  ServiceSource m_services;
  DWORD m_number = 0;
  bool m_fetched = false;  // set once a GetGroupInfo reply has been applied since sign-in
  ComPtr<IBaseData> m_record;
  ComPtr<CSReplyAdapter<CGroupInfoMgr>> m_adapter;
  ComPtr<IGroup> m_owner;
  WaiterList<IGroupRequestCallback> m_infoWaiters;
  WaiterList<IGroupRequestCallback> m_seqWaiters;
};

// Calls every waiter taken out of a list with (code, group, data).
void TellWaiters(std::vector<ComPtr<IGroupRequestCallback>> waiters, LONG code, DWORD group, IBaseData* data);

}  // namespace groups
