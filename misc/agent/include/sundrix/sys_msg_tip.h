// A shown system notice: the window of one notice, centred (show type 1) or sliding up from
// the corner of the work area (show type 2).
#pragma once

#include "port/com.h"

struct IBaseData;

struct ISysMsgTip : IDispatch {
  static constexpr IID iid = "{1D37752A-EAF6-4C4D-AC6A-5927FED7BE0B}"_guid;
  // Reads "cMsgType", "strTitle", "strMsg" and "strUrl", creates the window when there is
  // none, fills, places and shows it. E_FAIL for a null notice.
  virtual HRESULT Show(DWORD msgId, BYTE showType, IBaseData* notice) = 0;
  // Destroys the window when it exists; S_OK.
  virtual HRESULT Close() = 0;
  // The window's handle, null before the first Show and after the window is gone.
  virtual HRESULT GetTipWnd(HWND* window) = 0;

 protected:
  ~ISysMsgTip() = default;
};
