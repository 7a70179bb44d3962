// Each contact's current miniblog item, in memory only: fetched once per Uin per process,
// marked read by the windows, announced to the IMiniBlog2Evt sinks. Main thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "info/info_common.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "shared/owner_sinks.h"

namespace miniblog {

class CMiniBlog2Mgr final
    : public contacts::CComponentObject<CMiniBlog2Mgr, DispatchStub<IIMComponent>, DispatchStub<IMiniBlog2Mgr>> {
 public:
  static constexpr std::size_t kBatchSize = 50;
  // An item older than this (server time, seconds) no longer counts as unread.
  static constexpr INT64 kRecentSeconds = 172800;

  CMiniBlog2Mgr();

  // IMiniBlog2Mgr
  HRESULT FetchCurrentMB(IBaseArray* uins, IUnknown* callback) override;
  HRESULT GetUnreadMB(DWORD uin, INT64* itemId) override;
  HRESULT GetMBItem(INT64 itemId, IBaseData** item) override;
  HRESULT SetMBRead(INT64 itemId, DWORD reserved) override;

  // IIMComponent
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  // A queued read notice runs.
  HRESULT OnNotice(UINT number);

 private:
  ~CMiniBlog2Mgr() override;

  HRESULT SendBatch(const std::vector<DWORD>& batch);
  HRESULT OnFetchReply(IBaseData* reply, IBaseData* request);
  HRESULT FinishFetch(LONG code, IBaseData* result);

  ComPtr<CSReplyAdapter<CMiniBlog2Mgr>> m_adapter;
  ComPtr<OwnerTimerSink<CMiniBlog2Mgr>> m_noticeSink;
  CKeyedSinkMap m_fetchWaits;
  // Tells the fetches in flight apart; never 0.
  DWORD m_nextCookie = 1;
  std::set<DWORD> m_requested;
  std::map<INT64, ComPtr<IBaseData>> m_items;
  std::map<DWORD, INT64> m_current;
  std::map<INT64, DWORD> m_owner;
  DWORD m_noticeSequence = 0;
  std::map<DWORD, INT64> m_notices;
};

}  // namespace miniblog
