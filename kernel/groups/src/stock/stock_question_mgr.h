// The stock-question service: the user's own questions and those put to the user as
// administrator, kept in two aspects of the user's info storage; the per-group question
// counts; the server's new-question and question-answered pushes. Main thread only.
#pragma once

#include <map>

#include "interfaces/cs_receiver.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock_question.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace stock {

class CStockQuestionMgr final
    : public ComObject<CStockQuestionMgr, SingleThreadCount, IStockQuestionMgr, DispatchStub<IIMComponent>> {
 public:
  explicit CStockQuestionMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IStockQuestionMgr
  HRESULT GetStockQuestionList(BYTE identity, IBaseArray** list) override;
  HRESULT GetQuestionCount(DWORD* userTotal, IBaseArray** userGroups, DWORD* adminTotal,
                           IBaseArray** adminGroups) override;
  HRESULT UserAskStockQuestion(DWORD group, IBaseData* question, ISinkHelper* callback) override;
  HRESULT AdmAnswerStockQuestion(DWORD group, IBaseData* answer, ISinkHelper* callback) override;
  HRESULT UserMarkQuestionReadFlag(ISinkHelper* callback) override;
  HRESULT UpdateAllStockQuestion(ISinkHelper* callback) override;
  HRESULT UpdateQuestionCount(ISinkHelper* callback) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnPush(DWORD command, IBaseData* header, IBuffer* body);

 private:
  ~CStockQuestionMgr() override;

  IIMInfoAspect* StoreOf(BYTE identity) const;
  bool Send(WORD subCommand, IBaseData* request);
  // Sends `request` (null when it could not be made) and keeps `callback` for its answer.
  HRESULT SendAwaiting(CCallbackSinkList& waiters, WORD subCommand, IBaseData* request, ISinkHelper* callback);
  // As SendAwaiting, or joins `callback` to the request already in flight (S_FALSE).
  HRESULT JoinOrSend(CCallbackSinkList& waiters, WORD subCommand, IBaseData* request, ISinkHelper* callback);

  void OnAskReply(IBaseData* reply, IBaseData* request);
  void OnAnswerReply(IBaseData* reply, IBaseData* request);
  void OnMarkReadReply(IBaseData* reply, IBaseData* request);
  void OnCountReply(IBaseData* reply);
  void OnPageReply(IBaseData* reply, IBaseData* request);

  bool RequestPage(BYTE identity, const QByteArray& cookie);
  void EndRefresh(LONG code, IBaseData* result);
  void FetchUnknownUsers();
  void AnnounceCounts();

  void OnNewQuestion(IBaseData* notice);
  void OnQuestionAnswered(IBaseData* notice);

  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_userStore;
  ComPtr<IIMInfoAspect> m_adminStore;
  DWORD m_userTotal = 0;
  ComPtr<IBaseArray> m_userGroups;
  DWORD m_adminTotal = 0;
  ComPtr<IBaseArray> m_adminGroups;
  CCallbackSinkList m_refreshWaiters;
  CCallbackSinkList m_countWaiters;
  CCallbackSinkList m_askWaiters;
  CCallbackSinkList m_answerWaiters;
  CCallbackSinkList m_markReadWaiters;
  // The records of the refresh under way, by identity; they replace a store only once every
  // page of that identity has arrived.
  std::map<DWORD, ComPtr<IBaseData>> m_pages[2];
  bool m_complete[2] = {false, false};
  ComPtr<CSReplyAdapter<CStockQuestionMgr>> m_adapter;
  ComPtr<CCSReceiverSinkAdapter<CStockQuestionMgr>> m_receiver;
};

// The user's text for a stock-question return code: the configured text of its key, or
// "error code=0x<hex>".
QString StockQuestionRetText(DWORD code);

}  // namespace stock
