// The discussion manager: one discussion object per discussion of the account, their records
// in the user's info storage ("Discuss"/"Basic", written one second after the last access),
// the account's discussion list, refresh batches of outdated discussions and the creation of
// new discussions (command 19 sub-command 0, then the members).
#pragma once

#include <map>
#include <vector>

#include "discuss/callback_objects.h"
#include "discuss/discuss_object.h"
#include "interfaces/account_list.h"
#include "interfaces/discuss.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/sink_helper.h"
#include "services/service_source.h"

namespace discuss {

class CDiscussMgr final
    : public ComObject<CDiscussMgr, SingleThreadCount, IDiscussMgrEx, DispatchStub<IIMComponent>, IIMListUpdateSink> {
 public:
  static constexpr UINT kCommitTimer = 0x20100101;
  static constexpr int kMaxBatchRequests = 60;

  explicit CDiscussMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT CreateDiscuss(IBaseData* input, ISinkHelper* callback) override;
  HRESULT GetDiscuss(DWORD id, IDiscuss** discussion) override;
  HRESULT GetDiscussList(IBaseArray** ids) override;
  HRESULT GetDiscussEx(DWORD id, IDiscussEx** discussion) override;
  HRESULT AddDiscuss(DWORD id, BOOL* created, BOOL noRefresh) override;
  HRESULT RemoveDiscuss(DWORD id) override;
  HRESULT FindDiscussByMembers(IBaseArray* members, IDiscuss** discussion) override;
  HRESULT GetDiscussAspect(IIMInfoAspect** aspect) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  HRESULT OnListUpdateEnd(LONG) override { return S_FALSE; }

  // Starts a refresh of the discussions in the refresh list; S_FALSE when the call-back joined
  // the batch under way.
  HRESULT RefreshBatch(ISinkHelper* callback);

  HRESULT OnCreateReply(IBaseData* reply, IBaseData* request);
  HRESULT OnCreateTimeOut(IBaseData* request);

 private:
  ~CDiscussMgr() override;

  // Opens the aspect and loads the stored discussions, once the user's storage is there.
  void OpenStore();
  ComPtr<CDiscuss> GetOrMake(DWORD id, bool* made);
  void Prune();
  void RestartCommit(UINT delayMs);
  void OnCommitTimer(UINT id);
  void Raise(LONG event, DWORD id);
  void OnCreateResult(LONG code, IBaseData* data);
  void OnMembersStep(DWORD id);
  // Ends the outer create: the caller hears (code, data) once.
  void FinishCreate(LONG code, IBaseData* data);
  void FinishBatch(LONG code);

  ServiceSource m_services;  // where the storages are found; the discussions find theirs through it too
  ComPtr<IIMInfoAspect> m_aspect;
  ComPtr<TimerCallback> m_commitTimer;
  std::map<DWORD, ComPtr<CDiscuss>> m_discussions;
  std::vector<DWORD> m_refreshList;
  SinkHelper m_batch;
  bool m_batchRunning = false;
  LONG m_batchCode = CallbackResult::Success;
  std::vector<ComPtr<ISinkHelper>> m_batchWaiters;
  ComPtr<CSReplyAdapter<CDiscussMgr>> m_createAdapter;
  bool m_createPending = false;
  ComPtr<KeyedCallback> m_membersStep;
  int m_outerStatus = 0;
  ComPtr<ISinkHelper> m_outerCallback;
};

// The discussion manager's extended interface, from the services; null without it.
ComPtr<IDiscussMgrEx> ManagerEx(const ServiceSource& services);

}  // namespace discuss
