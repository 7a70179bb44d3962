// The waiters of Kernel's manager requests. Every waiter hears exactly one outcome: the
// request's result, or "cancelled" (-6) when the list is cleared before an answer came.
// Main thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "interfaces/callback_sinks.h"
#include "port/hresult.h"
#include "port/visibility.h"

// The sinks waiting for one unkeyed request (one request of its kind in flight).
class ZV_API CCallbackSinkList {
 public:
  CCallbackSinkList();
  CCallbackSinkList(const CCallbackSinkList&) = delete;
  CCallbackSinkList& operator=(const CCallbackSinkList&) = delete;
  // Tells the sinks still waiting -6.
  virtual ~CCallbackSinkList();

  // Marks the list busy (also for a null sink) and keeps a non-null sink once.
  void Add(ISinkHelper* sink);
  // While a request is in flight, keeps `sink` waiting for its answer too: true. False when
  // none is (the caller sends one).
  bool Join(ISinkHelper* sink) {
    if (!m_busy) return false;
    Add(sink);
    return true;
  }
  // Keeps `sink` waiting for the request whose sending answered `sent`: S_OK. E_FAIL, keeping
  // nothing, when it was not sent.
  HRESULT AddWhenSent(HRESULT sent, ISinkHelper* sink) {
    if (FAILED(sent)) return E_FAIL;
    Add(sink);
    return S_OK;
  }
  // Drops one sink without calling it (its caller withdrew it).
  void Remove(ISinkHelper* sink);
  // Remove, answered as a withdrawal is: S_OK, whether the sink was waiting or not.
  HRESULT Withdraw(ISinkHelper* sink) {
    Remove(sink);
    return S_OK;
  }
  // Ends the request: takes the sinks out and clears the busy mark, then calls each in the
  // order added. A sink that asks again from its call-back starts the next request.
  void Complete(LONG code, IBaseData* data);
  // Releases every sink without calling it and clears the busy mark.
  ZV_LOCAL void Reset();
  // Tells every sink -6, then resets: the request was given up before its answer.
  void Cancel();
  bool IsBusy() const { return m_busy; }
  std::size_t Count() const { return m_sinks.size(); }

 private:
  std::vector<ComPtr<ISinkHelper>> m_sinks;
  bool m_busy = false;
};

// The sinks waiting for keyed requests (one request per key in flight), and the keys pending.
class ZV_API CKeyedSinkMap {
 public:
  CKeyedSinkMap();
  CKeyedSinkMap(const CKeyedSinkMap&) = delete;
  CKeyedSinkMap& operator=(const CKeyedSinkMap&) = delete;
  // As Clear. An owner clears in its own stop or destructor, while it is still whole.
  virtual ~CKeyedSinkMap();

  bool IsPending(DWORD key) const { return m_pending.count(key) != 0; }
  int CountPending(DWORD key) const { return IsPending(key) ? 1 : 0; }
  // Marks the key pending and keeps a non-null sink once in the key's list.
  void AddSink(DWORD key, IKeyedSinkBase* sink);
  // AddSink for the key's request whose sending answered `sent`: S_OK. E_FAIL, keeping
  // nothing, when it was not sent.
  HRESULT AddWhenSent(HRESULT sent, DWORD key, IKeyedSinkBase* sink) {
    if (FAILED(sent)) return E_FAIL;
    AddSink(key, sink);
    return S_OK;
  }
  // While the key's request is in flight, keeps `sink` waiting for its answer too: true. False
  // when none is (the caller sends one).
  bool JoinKey(DWORD key, IKeyedSinkBase* sink) {
    if (!IsPending(key)) return false;
    AddSink(key, sink);
    return true;
  }
  // Ends the key's request: takes its sinks out and ends its pending mark, then calls each in
  // the order added. A sink that asks again from its call-back starts the next request.
  void CompleteKey(LONG code, DWORD key, IBaseData* data);
  // Releases the key's sinks without calling them and ends its pending mark.
  ZV_LOCAL void RemoveKey(DWORD key);
  // Ends the pending mark only; the sinks stay. The number of keys removed (0 or 1).
  ZV_LOCAL int ErasePending(DWORD key);
  // Drops one sink of one key without calling it; the pending mark stays.
  void RemoveSink(DWORD key, IKeyedSinkBase* sink);
  ZV_LOCAL void RemoveSinkEverywhere(IKeyedSinkBase* sink);
  // RemoveSinkEverywhere, answered as a withdrawal is: S_OK, whether the sink was waiting or not.
  HRESULT Withdraw(IKeyedSinkBase* sink) {
    RemoveSinkEverywhere(sink);
    return S_OK;
  }
  // Withdraw from one key, or from every key for key 0.
  HRESULT WithdrawAt(DWORD key, IKeyedSinkBase* sink) {
    if (key == 0) return Withdraw(sink);
    RemoveSink(key, sink);
    return S_OK;
  }
  // Tells every waiting sink -6 with its key, releases them and empties the pending set.
  void Clear();

 private:
  // The key's sinks, out of the map, and the key no longer pending.
  ZV_LOCAL std::vector<ComPtr<IKeyedSinkBase>> TakeKey(DWORD key);

  std::map<DWORD, std::vector<ComPtr<IKeyedSinkBase>>> m_sinks;
  std::set<DWORD> m_pending;
};
