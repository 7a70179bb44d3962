// The subscription requests of market data and diagnosis scores: the server's list of stocks
// is replaced, added to or reduced by one request at a time.
#pragma once

#include <functional>
#include <vector>

#include "port/com.h"
#include "shared/service_source.h"
#include "subscription_book.h"

struct IBaseArray;
struct IBaseData;

namespace stock {

// How a request changes the server's list.
enum SubscriptionOperator : BYTE { kSubscribeAll = 0, kSubscribeAdd = 1, kSubscribeRemove = 2 };

// A new request of `command` carrying the reference version held and `op`, with an empty
// word list "arrwStockIndex" that `indexes` receives for the caller to fill; null when none
// could be made.
ComPtr<IBaseData> NewSubscription(const ServiceSource& services, WORD command, BYTE op, IBaseArray** indexes);

// Sends one request's change of the server's list.
using SubscriptionSender = std::function<HRESULT(BYTE op, const std::vector<DWORD>& indexes)>;

// Sends the changes of a commit: the removals first, then the additions, each only when there
// are some. E_FAIL when either could not be sent.
HRESULT SendChanges(const SubscriptionBook::Changes& changes, const SubscriptionSender& send);

// Sends every active stock again, replacing the server's list: what `send` returns, or S_FALSE
// without an active stock. `caller` names the log lines.
HRESULT ResendActive(const SubscriptionBook& book, const char16_t* caller, const SubscriptionSender& send);

}  // namespace stock
