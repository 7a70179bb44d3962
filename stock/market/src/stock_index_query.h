// What the per-stock queries to the Rebuild server (day K-lines, news items) share: a list
// per stock kept in an aspect of the user's info storage, one request per stock under way
// that later callers join, and the reply sink that hands each answer on by stock index.
// Main thread only.
#pragma once

#include <functional>

#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;
struct IIMInfoAspect;

namespace stock {

class CStockIndexQuery {
 public:
  // Hears how the request for a stock ended: CallbackResult::Success with the reply (which
  // may be null) or CallbackResult::TimeOut without one.
  using FinishHandler = std::function<void(LONG code, WORD index, IBaseData* reply)>;

  // `command` is the stock command asked, `aspectName` the aspect and `listKey` the field of
  // each stock's record that holds its list.
  CStockIndexQuery(WORD command, const char16_t* aspectName, const char16_t* listKey, FinishHandler onFinish);
  // Drops the answers still to come and tells the callers still waiting -6.
  ~CStockIndexQuery();

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  // Opens the cache; E_FAIL without the user's info storage.
  HRESULT Start();
  // Drops the answers still to come.
  void Stop();

  // True when the stock's request is under way; `sink` (a keyed call-back or null) then
  // waits for it too.
  bool Join(WORD index, IUnknown* sink);
  // A new request for the stock; null for index 0 or when none could be made.
  ComPtr<IBaseData> NewRequest(WORD index) const;
  // Sends the request to the Rebuild server under the description `Packet`; `sink` waits for
  // its end. E_FAIL when it cannot go out (the sink is not kept).
  template <typename Packet>
  HRESULT Send(WORD index, IBaseData* request, IUnknown* sink) {
    ComPtr<IProtocolParseBase> desc;
    if (FAILED(CPacketFieldCoder::Create<Packet>(desc.Put()))) return E_FAIL;
    return SendWith(index, request, desc.get(), sink);
  }
  // Ends the stock's request for its callers.
  void Complete(LONG code, WORD index, IBaseData* result) { m_pending.CompleteKey(code, index, result); }

  // The stock's stored list itself: E_POINTER without `list`, 0x80070490 when there is none.
  HRESULT GetList(WORD index, IBaseArray** list) const;
  // The cache; null before the start or without the user's info storage.
  IIMInfoAspect* Aspect() const { return m_aspect.get(); }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  HRESULT SendWith(WORD index, IBaseData* request, IProtocolParseBase* desc, IUnknown* sink);
  bool IsOwnRequest(IBaseData* request, WORD& index) const;

  const WORD m_command;
  const char16_t* const m_aspectName;
  const char16_t* const m_listKey;
  const FinishHandler m_onFinish;
  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_aspect;
  CKeyedSinkMap m_pending;
  ComPtr<CSReplyAdapter<CStockIndexQuery>> m_replySink;
};

}  // namespace stock
