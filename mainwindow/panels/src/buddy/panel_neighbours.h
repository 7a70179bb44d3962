// Services of modules not built yet that the buddy and recent panels call, declared up to the
// operations used, in a namespace of their own (their owners' declarations replace them).
#pragma once

#include "port/com.h"

namespace homedeck::panels::neighbours {

// The find window of the user dialogs.
struct IContactFingerFrameMgr : IUnknown {
  static constexpr IID iid = "{F5CA49DA-FC05-427F-9973-ABF67E4B6CCE}"_guid;
  // Page 0 people, any other page groups.
  virtual HRESULT ShowFindDlg(LONG page) = 0;  // 3

 protected:
  ~IContactFingerFrameMgr() = default;
};

}  // namespace homedeck::panels::neighbours
