// System notice pop-ups, served by Sundrix.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ISysMsgTip;

// The one place that opens and closes notice pop-ups: at most one per message id and show
// type.
struct ZV_INTERFACE IPopTipMgr : IUnknown {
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

// A shown system notice: the window of one notice, centred (show type 1) or sliding up from
// the corner of the work area (show type 2).
struct ZV_INTERFACE ISysMsgTip : IDispatch {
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
