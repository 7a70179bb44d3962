// The black list (a local copy in the registry, brought up to date page by page) and the
// add-contact authentication setting.
#pragma once

#include <set>

#include "interfaces/account_list.h"
#include "interfaces/black_list.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "presence/component_base.h"

namespace presence {

// Waiter lists tie each public request to its later reply or time-out, and each request has a
// matching Cancel call that withdraws the sink.
class CRightInfoMgr final : public CComponentObject<CRightInfoMgr, DispatchStub<IRightInfoMgr>, IIMListUpdateSink> {
 public:
  // Sent as CS_PageSize with each page request; the end of the list is told by an empty cookie,
  // not by a short page.
  static constexpr WORD kPageSize = 250;

  CRightInfoMgr();

  HRESULT QueryAddBuddyAuth(DWORD uin, IKeyedSinkBase* sink) override;
  HRESULT CancelQueryAddBuddyAuth(IKeyedSinkBase* sink) override;
  HRESULT SetAddBuddyAuth(IBaseData* setting, ISinkHelper* sink) override;
  HRESULT CancelSetAddBuddyAuth(ISinkHelper* sink) override;
  HRESULT SyncBlackList(ISinkHelper* sink) override;
  HRESULT CancelSyncBlackList(ISinkHelper* sink) override;
  HRESULT GetBlackList(IBaseArray** uins) override;
  HRESULT IsInBlackList(DWORD uin, BOOL* blocked, BOOL* isBuddy) override;
  HRESULT UpdateBlackList(IBaseArray* newList, ISinkHelper* sink) override;
  HRESULT CancelUpdateBlackList(ISinkHelper* sink) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  HRESULT OnListUpdateEnd(LONG) override { return 1; }

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  // Private, so the object cannot live on the stack or be deleted from outside.
  ~CRightInfoMgr() override;

  ComPtr<IBaseArray> StoredArray();
  bool ReadStored(std::set<DWORD>* uins);
  void Commit(const std::set<DWORD>& uins);
  HRESULT SendPage(IBaseData* cookieSource);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void OnPageReply(IBaseData* reply);
  void OnUpdateReply(IBaseData* reply, IBaseData* request);
  void FinishDownload(LONG code, IBaseData* data, const DWORD* timeStamp);

  // Last list read by IsInBlackList or written by Commit; the registry array remains the source.
  std::set<DWORD> m_current;
  // Uins of the download under way; committed only when its last page is in.
  std::set<DWORD> m_working;
  // Set by the first buddy list report and not reset afterwards.
  bool m_buddyListKnown = false;
  // Keyed by uin, so queries for different users can run side by side.
  CKeyedSinkMap m_authQueries;
  CCallbackSinkList m_setWaiters;
  // Later callers join a running download, whereas the set and update lists turn them away with
  // E_PENDING.
  CCallbackSinkList m_syncWaiters;
  CCallbackSinkList m_updateWaiters;
  // Routes replies and time-outs to OnReply and OnTimeOut until the destructor detaches it.
  ComPtr<CSReplyAdapter<CRightInfoMgr>> m_adapter;
};

}  // namespace presence
