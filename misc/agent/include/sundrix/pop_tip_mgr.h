// The one place that opens and closes notice pop-ups: at most one per message id and show
// type.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ISysMsgTip;

struct IPopTipMgr : IUnknown {
  static constexpr IID iid = "{1F28ACC1-8294-496B-8ED3-1F3036BCA89F}"_guid;
  // Shows the notice ("dwMsgID", "cShowType" 1 or 2, and the texts of the tip) or brings its
  // open pop-up to the front; *tip receives the pop-up with one reference. E_FAIL for a null
  // notice, another show type, or an open pop-up without a window.
  virtual HRESULT ShowPopTip(IBaseData* notice, ISysMsgTip** tip) = 0;
  // Closes and forgets the pop-up; 0x80070490 when there is none.
  virtual HRESULT ClosePopTip(DWORD msgId, BYTE showType) = 0;

 protected:
  ~IPopTipMgr() = default;
};
