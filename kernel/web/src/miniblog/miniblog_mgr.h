// The user's miniblog: the own list and the fellows' timeline fetched page by page into the
// item store, posting, forwarding and deleting, and the report of the last item on a timer
// whose period the server sets. Main thread only.
#pragma once

#include <memory>

#include "group/group_waiters.h"
#include "info/info_common.h"
#include "interfaces/miniblog.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "miniblog/fellow_store.h"
#include "miniblog/miniblog_codecs.h"
#include "miniblog/miniblog_store.h"
#include "port/visibility.h"
#include "services/service_source.h"
#include "shared/owner_sinks.h"

namespace miniblog {

class ZV_TEST_API CMiniBlogMgr final
    : public contacts::CComponentObject<CMiniBlogMgr, DispatchStub<IIMComponent>, DispatchStub<IMiniBlogMgr>> {
 public:
  static constexpr UINT kReportTimer = 0x20100606;
  static constexpr DWORD kPageSize = 10;
  static constexpr DWORD kLastPage = 8;

  explicit CMiniBlogMgr(ServiceSource services = kernel::PlatformService);

  // IMiniBlogMgr
  HRESULT UpdateMyMB(ISinkHelper* cb) override { return UpdateList(m_own, cb); }
  HRESULT GetMyMBList(IBaseArray** list) override;
  HRESULT UpdateFellowMB(ISinkHelper* cb) override { return UpdateList(m_timeline, cb); }
  HRESULT GetFellowMBList(IBaseArray** list) override;
  HRESULT PostMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) override;
  HRESULT TransmitMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) override;
  HRESULT DeleteMB(IBaseData* argument, void* reserved, IMiniBlogItemSink* cb) override;
  HRESULT GetMBItem(INT64 id, IBaseData** item) override;
  HRESULT UpdateFollowMe(ISinkHelper* cb) override { return UpdateFellows(m_followMe, cb); }
  HRESULT GetFollowMeList(IBaseArray** list) override { return GetFellows(m_followMe, list); }
  HRESULT UpdateMyFollow(ISinkHelper* cb) override { return UpdateFellows(m_myFollow, cb); }
  HRESULT GetMyFollowList(IBaseArray** list) override { return GetFellows(m_myFollow, list); }
  HRESULT GetFellowInfo(DWORD uin, IBaseData** record) override;
  HRESULT UpdateFellow(DWORD uin, IKeyedSinkBase* cb) override;
  HRESULT AddFollow(DWORD uin, IKeyedSinkBase* cb) override { return ChangeFollow(kFollowCommand, uin, cb); }
  HRESULT DelFollow(DWORD uin, IKeyedSinkBase* cb) override { return ChangeFollow(kUnfollowCommand, uin, cb); }
  HRESULT UpLastItemInfo(ISinkHelper* cb) override;
  HRESULT Reserved24(void*, void*, void*, void*) override { return E_NOTIMPL; }
  HRESULT SetLastItemInfo(INT64 id, DWORD postValue, DWORD reserved, ISinkHelper* cb) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnTimer(UINT id);
  // A pushed packet routed to this manager.
  HRESULT OnPush(DWORD command, IBaseData* header, IBuffer* body);

  DWORD ReportPeriod() const { return m_period; }

 private:
  ~CMiniBlogMgr() override;

  // Sends `request` under its own command and sub-command.
  static HRESULT Send(IBaseData* request, ICSReplySink* sink);

  // One paged list update: the own list or the timeline.
  struct ListUpdate {
    ListUpdate(WORD c, DWORD k, DWORD e, const char16_t* l) : command(c), kind(k), itemEvent(e), label(l) {}
    WORD command;
    DWORD kind;
    DWORD itemEvent;
    const char16_t* label;
    CCallbackSinkList waits;
    DWORD count = 0;
  };

  // One paged follow-list update: my follows or follows me.
  struct FellowUpdate {
    FellowUpdate(WORD c, const char16_t* n, const char16_t* l, const char16_t* t)
        : command(c), name(n), label(l), logName(t) {}
    WORD command;
    const char16_t* name;
    const char16_t* label;
    const char16_t* logName;
    CCallbackSinkList waits;
    fellows::Collection entries;
  };

  HRESULT UpdateFellows(FellowUpdate& update, ISinkHelper* cb);
  HRESULT GetFellows(const FellowUpdate& update, IBaseArray** list);
  HRESULT RequestFellowPage(const FellowUpdate& update, DWORD page);
  void OnFellowPage(FellowUpdate& update, IBaseData* reply, IBaseData* request);
  void EndFellows(FellowUpdate& update, LONG code, IBaseData* result);
  HRESULT ChangeFollow(WORD command, DWORD uin, IKeyedSinkBase* cb);
  // Hands a reply, or a time-out when `reply` is null, to the handler of the command that
  // `commandSource` names.
  HRESULT Route(IBaseData* commandSource, IBaseData* reply, IBaseData* request);
  void OnFollowReply(IBaseData* reply, IBaseData* request);
  void OnFellowReply(IBaseData* reply, IBaseData* request);
  void FinishKeyed(CKeyedSinkMap& waits, IBaseData* request, LONG code, IBaseData* result, const QString& label);
  HRESULT UpdateList(ListUpdate& update, ISinkHelper* cb);
  HRESULT RequestPage(const ListUpdate& update, DWORD page);
  void OnPage(ListUpdate& update, IBaseData* reply, IBaseData* request);
  void EndUpdate(ListUpdate& update, LONG code, IBaseData* result);
  HRESULT SendItem(WORD command, IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb);
  void OnItemReply(IBaseData* reply, IBaseData* request);
  void FinishItem(IBaseData* request, LONG code, IBaseData* result);
  void EndTick(LONG code, IBaseData* result);
  void OnInterval(IBaseData* reply);
  void StartTimer();

  ServiceSource m_services;  // where the information storage is found
  ComPtr<CSReplyAdapter<CMiniBlogMgr>> m_adapter;
  ComPtr<OwnerTimerSink<CMiniBlogMgr>> m_timerSink;
  ComPtr<CCSReceiverSinkAdapter<CMiniBlogMgr>> m_pushSink;
  std::unique_ptr<CMiniBlogStore> m_store;
  ListUpdate m_own;
  ListUpdate m_timeline;
  FellowUpdate m_myFollow;
  FellowUpdate m_followMe;
  CKeyedSinkMap m_fellowWaits;
  CKeyedSinkMap m_followWaits;
  // The call-backs of post, forward and delete requests, keyed by the request's MB id.
  KeyedWaiters<IMiniBlogItemSink, INT64> m_itemWaits;
  CCallbackSinkList m_intervalWaits;
  CCallbackSinkList m_tickWaits;
  DWORD m_period = 30;
  DWORD m_lastPostValue = 0;
  INT64 m_lastId = 0;
  bool m_timerStarted = false;
};

}  // namespace miniblog
