// What the per-key own-stock queries (the stocks shared with another user, the rankings) have
// in common: one request per key under way, asked of the IM server, that later callers join;
// the reply's result object named by the key; one list stored per key in an aspect of the
// user's info storage; and the log line of each end. Main thread only.
#pragma once

#include <functional>

#include "interfaces/cs_processor.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace stock {

// How a query's key travels in requests and results.
enum class KeyWidth { Word, Dword };

// What one query asks and keeps, and the lines it logs.
struct KeyedQueryKind {
  WORD subCommand;
  const char16_t* storeName;  // the aspect of the user's info storage
  const char16_t* listField;  // the list in each key's record
  const char16_t* keyField;   // the key in requests and results
  KeyWidth keyWidth;
  const char16_t* sendFailure;    // logged when a request cannot go out
  const char16_t* timeOutPrompt;  // the prompt a time-out's waiters hear
  const char16_t* successLog;     // takes the key
  const char16_t* failureLog;     // takes the key, then the prompt
};

class CKeyedQuery {
 public:
  // Keeps the successful reply for `key`: S_OK, or the failure the reply hands back (then
  // nobody hears of it).
  using StoreHandler = std::function<HRESULT(DWORD key, IBaseData* reply)>;
  // Tells the listeners that the key's list changed.
  using AnnounceHandler = std::function<void(DWORD key)>;
  // Makes the key's request; FALSE when none could be made.
  using RequestMaker = std::function<BOOL(IBaseData** request)>;

  CKeyedQuery(const KeyedQueryKind& kind, StoreHandler store, AnnounceHandler announce);
  ~CKeyedQuery();

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  const ServiceSource& Services() const { return m_services; }
  // Tells the waiters -6 and drops later answers.
  void Stop();

  // Sends the key's request (made by `make`, described by `Packet`) unless one is under way;
  // `sink` (a keyed call-back or null) waits for its end. E_FAIL when a new request cannot be
  // sent (the sink is not kept).
  template <typename Packet>
  HRESULT Update(DWORD key, IUnknown* sink, const RequestMaker& make) {
    if (!m_waiters.IsPending(key)) {
      ComPtr<IBaseData> request;
      const ComPtr<ICSSender> sender = FindService<ICSSender>(m_services);
      if (!sender || !make(request.Put()) ||
          FAILED(CSRequest::SendVia<Packet>(sender.get(), request.get(), m_replySink.get())))
        return SendFailed();
    }
    return Wait(key, sink);
  }
  void Cancel(DWORD key, IUnknown* sink);

  // The key's stored list itself: 0x80070490 when there is none, E_FAIL without a store,
  // E_INVALIDARG without `list`.
  HRESULT GetList(DWORD key, IBaseArray** list) const;
  // Stores the key's list (its record made when missing) and marks the store modified.
  void StoreList(DWORD key, IBaseArray* list) const;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  HRESULT SendFailed() const;
  HRESULT Wait(DWORD key, IUnknown* sink);
  DWORD KeyOf(IBaseData* data) const;
  void Finish(LONG code, IBaseData* data);

  const KeyedQueryKind m_kind;
  const StoreHandler m_store;
  const AnnounceHandler m_announce;
  ServiceSource m_services;
  CKeyedSinkMap m_waiters;
  ComPtr<CSReplyAdapter<CKeyedQuery>> m_replySink;
};

}  // namespace stock
