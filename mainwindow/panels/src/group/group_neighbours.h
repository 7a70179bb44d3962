// Services of other modules that the group panel calls, declared up to the operations used in
// their owners' slot order, in a namespace of their own so that they never meet the owners'
// declarations in one program.
#pragma once

#include "port/com.h"

namespace homedeck::group::neighbours {

// The find dialog of the user dialogs.
struct IContactFingerFrameMgr : IUnknown {
  static constexpr IID iid = "{F5CA49DA-FC05-427F-9973-ABF67E4B6CCE}"_guid;
  // Page 0 people, any other page groups.
  virtual HRESULT ShowFindDlg(LONG page) = 0;  // 3

 protected:
  ~IContactFingerFrameMgr() = default;
};

}  // namespace homedeck::group::neighbours
