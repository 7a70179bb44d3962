// The group card query. Its owner is not built yet: this is the one declaration, up to the
// operations callers use, in the owner's slot order.
#pragma once

#include "port/com.h"

struct IKeyedSinkBase;

// The group card query: no module serves it yet, so the look-up normally fails.
struct ZV_INTERFACE IGroupFingerQuery : IUnknown {
  static constexpr IID iid = "{A81C56FD-A4DD-493E-B3B6-AB67F72C1BED}"_guid;
  // 0 or more: accepted; the sink later hears (-2 and the card, or a failure, group id, reply).
  virtual HRESULT QueryGroupFinger(DWORD groupId, LONG kind, IKeyedSinkBase* sink) = 0;

 protected:
  ~IGroupFingerQuery() = default;
};
