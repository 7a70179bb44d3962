// The subscription requests of market data and diagnosis scores: the server's list of stocks
// is replaced, added to or reduced by one request at a time.
#pragma once

#include <functional>
#include <vector>

#include "port/com.h"
#include "shared/field_coder.h"
#include "shared/service_source.h"
#include "subscription_book.h"

class CKeyedSinkMap;

struct IBaseArray;
struct IBaseData;
struct ICSReplySink;

namespace stock {

// How a request changes the server's list.
enum SubscriptionOperator : BYTE { kSubscribeAll = 0, kSubscribeAdd = 1, kSubscribeRemove = 2 };

// A new request of `command` carrying the reference version held and `op`, with an empty
// word list "arrwStockIndex" that `indexes` receives for the caller to fill; null when none
// could be made.
ComPtr<IBaseData> NewSubscription(const ServiceSource& services, WORD command, BYTE op, IBaseArray** indexes);

// One kind of subscription request: its command, and the name and level of its log lines.
struct SubscriptionKind {
  WORD command;
  const char16_t* caller;
  bool frequent;  // logged as a trace
};

// Who waits for a subscription request's answer: `sink` (a keyed call-back or null) waits in
// `sinks` under the next key, which the caller learns through `outKey` (see AwaitAnswer).
struct SubscriptionWaiter {
  CKeyedSinkMap& sinks;
  DWORD& lastKey;
  IUnknown* sink;
  DWORD* outKey;
};

// Sends a request of `kind`, described by `desc`, to the Market server changing its list by
// `op` with `indexes` (an index that cannot travel is left out and logged). Once the request
// went out, `waiter` waits for its answer. S_OK, or E_FAIL when nothing was sent.
HRESULT SendSubscription(const ServiceSource& services, const SubscriptionKind& kind, IProtocolParseBase* desc,
                         ICSReplySink* replies, BYTE op, const std::vector<DWORD>& indexes,
                         const SubscriptionWaiter& waiter);

// The same, described by a new `Packet`.
template <typename Packet>
HRESULT SendSubscription(const ServiceSource& services, const SubscriptionKind& kind, ICSReplySink* replies, BYTE op,
                         const std::vector<DWORD>& indexes, const SubscriptionWaiter& waiter) {
  ComPtr<IProtocolParseBase> desc;
  (void)CPacketFieldCoder::Create<Packet>(desc.Put());
  return SendSubscription(services, kind, desc.get(), replies, op, indexes, waiter);
}

// Sends one request's change of the server's list.
using SubscriptionSender = std::function<HRESULT(BYTE op, const std::vector<DWORD>& indexes)>;

// Sends the changes of a commit: the removals first, then the additions, each only when there
// are some. E_FAIL when either could not be sent.
HRESULT SendChanges(const SubscriptionBook::Changes& changes, const SubscriptionSender& send);

// Sends every active stock again, replacing the server's list: what `send` returns, or S_FALSE
// without an active stock. `caller` names the log lines.
HRESULT ResendActive(const SubscriptionBook& book, const char16_t* caller, const SubscriptionSender& send);

}  // namespace stock
