// CGroupMgr: the table of the signed-in user's group objects, filled from the info store at
// start, kept in line with the account list's group list, with single information fetches of
// groups outside the list, a batch of information fetches after each list update, the basic
// information and channel stores, the requests that concern no single group, and the group
// and room notices. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "group/group_waiters.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/group_mgr.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/groups/group.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace grouplist {

class CGroupSysMsgHandler;

class CGroupMgr final
    : public ComObject<CGroupMgr, SingleThreadCount, IGroupMgrInternal, DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  // At most this many information fetches of a batch are outstanding at once.
  static constexpr std::size_t kMaxBatchFetches = 60;
  // A group outside the list whose information failed to load is not fetched again for this
  // long (milliseconds).
  static constexpr DWORD kFailedFetchPause = 300000;

  explicit CGroupMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IGroupMgr
  HRESULT AcceptJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) override;
  HRESULT RejectJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) override;
  HRESULT JoinGroup(DWORD group, IBaseData* request, IGroupRequestCallback* callback) override;
  HRESULT GetGroup(DWORD group, IGroup** object) override;
  HRESULT GetGroupList(IBaseArray** groups) override;
  HRESULT SetPriorRecvMsgTypeForAll(BYTE type) override;
  HRESULT UpdateAllGroupInfo(ISinkHelper* callback) override;
  HRESULT FetchGroupSummary(DWORD group, ISinkHelper* callback) override;
  HRESULT FindGroups(IBaseData* condition, ISinkHelper* callback) override;
  HRESULT FetchRecommendedGroups(BYTE type, IGroupRequestCallback* callback) override;
  HRESULT FetchPopularGroups(BYTE type, IGroupRequestCallback* callback) override;
  HRESULT FetchGroupListInfo(IBaseArray* groups, IBaseArray* records, DWORD key, IGroupRequestCallback* callback,
                             BOOL useLocal) override;
  HRESULT SaveChannelList(IBaseData* reply) override;
  HRESULT GetChannelList(IBaseArray** channels) override;

  // IGroupMgrInternal
  HRESULT HandleGroupSysMsg(WORD command, IBaseData* notice) override;
  HRESULT RemoveGroup(DWORD group, BOOL save) override;
  HRESULT IsGroupInList(DWORD group) override;
  HRESULT FetchGroupInfo(DWORD group, DWORD* status, IGroupRequestCallback* callback) override;
  HRESULT UpdateGroupList(IBaseArray* entries) override;
  HRESULT GetBasicInfoStore(IIMInfoAspect** store) override;

  // IIMObject
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // The reply adapter's routines (requests of the list manager).
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  // A single fetch of `group` ended.
  HRESULT OnSingleFetchDone(LONG code, DWORD group, IBaseData* data);
  // A batch fetch of `group` ended.
  void OnBatchFetchDone(LONG code, DWORD group);

  // The group of the table, or null; never adds an entry.
  ComPtr<IGroup> FindGroup(DWORD group) const;

 private:
  ~CGroupMgr() override;

  // Takes a group out of the table (stopping it) and empties its stored member list.
  HRESULT DropGroup(DWORD group, bool keepForChannels, bool save);
  bool RetainedForChannels(IGroup* group) const;
  void WriteBasicStore();
  void StartBatchFetches();
  void FinishBatch();
  void ResetBatch();
  void CancelWaiters();

  // Request replies and time-outs.
  void OnAnswerJoinReply(IBaseData* reply, IBaseData* request);
  void OnJoinReply(IBaseData* reply, IBaseData* request);
  void OnSummaryReply(IBaseData* reply, IBaseData* request);
  void OnSearchReply(IBaseData* reply, IBaseData* request);
  void OnTypedGroupsReply(bool popular, IBaseData* reply, IBaseData* request);
  void OnListInfoReply(IBaseData* reply, IBaseData* request);
  void DispatchTimeOut(WORD command, WORD subCommand, IBaseData* request);
  HRESULT AnswerJoin(BYTE operation, DWORD group, IBaseData* data, ISinkHelper* callback);
  HRESULT FetchTypedGroups(bool popular, BYTE type, IGroupRequestCallback* callback);

  class FetchSink;
  struct SingleFetch {
    WaiterList<IGroupRequestCallback> waiters;
    ComPtr<IGroup> group;
  };
  struct Batch {
    bool running = false;
    std::vector<DWORD> queue;  // numbers still to start
    std::size_t outstanding = 0;
    LONG code = -2;
    WaiterList<ISinkHelper> waiters;
  };

  ServiceSource m_services;
  std::map<DWORD, ComPtr<IGroup>> m_groups;
  ComPtr<IIMInfoAspect> m_basicStore;
  ComPtr<IIMInfoAspect> m_channelStore;
  ComPtr<CSReplyAdapter<CGroupMgr>> m_adapter;
  ComPtr<FetchSink> m_singleFetchSink;
  ComPtr<FetchSink> m_batchSink;
  std::vector<DWORD> m_fetchQueue;
  Batch m_batch;
  std::map<DWORD, DWORD> m_failedFetchTicks;
  std::map<DWORD, std::unique_ptr<SingleFetch>> m_singleFetches;

  WaiterList<ISinkHelper> m_acceptWaiters;
  WaiterList<ISinkHelper> m_rejectWaiters;
  WaiterList<ISinkHelper> m_searchWaiters;
  KeyedWaiters<IGroupRequestCallback> m_joinWaiters;
  KeyedWaiters<IGroupRequestCallback> m_recommendWaiters;
  KeyedWaiters<IGroupRequestCallback> m_popularWaiters;
  KeyedWaiters<IGroupRequestCallback> m_listInfoWaiters;
  std::map<DWORD, std::unique_ptr<WaiterList<ISinkHelper>>> m_summaryWaiters;

  std::unique_ptr<CGroupSysMsgHandler> m_sysMsgs;
};

// Stops a group object (its managers let go of it); null is ignored.
void StopGroup(IGroup* group);

}  // namespace grouplist
