// One request under way per kind: a caller who asks while it is under way waits for its end
// instead of sending another.
#pragma once

#include "port/hresult.h"

// Joins the request under way, answering `joined`; else sends one through `send` (true when it
// went out) and waits for its end: S_OK, or E_FAIL when nothing went out (the sink is not
// kept). `Waiters` is a waiter list (IsBusy, Add).
template <typename Waiters, typename Sink, typename Send>
HRESULT JoinOrSend(Waiters& waiters, Sink* sink, HRESULT joined, Send send) {
  if (waiters.IsBusy()) {
    waiters.Add(sink);
    return joined;
  }
  if (!send()) return E_FAIL;
  waiters.Add(sink);
  return S_OK;
}
