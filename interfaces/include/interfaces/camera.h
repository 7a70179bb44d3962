// The screenshot tool, started from the chat windows, and the event of a finished capture.
// Its owner is not built yet: this is the one declaration, up to the operations callers use,
// in the owner's slot order.
#pragma once

#include "port/com.h"

struct ZV_INTERFACE ICameraMgr : IUnknown {
  static constexpr IID iid = "{AE566BF1-7A55-4A9E-A5B2-D3483F3CB16B}"_guid;
  // Runs a screen capture; 1 when the capture was put on the clipboard.
  virtual LONG StartCapture() = 0;  // 3

 protected:
  ~ICameraMgr() = default;
};

// Sinks registered under this identifier hear that a capture ended.
struct ZV_INTERFACE ICameraSink : IUnknown {
  static constexpr IID iid = "{1C861889-139E-44FB-B10E-0B80F5505F64}"_guid;
  // flag 0: a capture was put on the clipboard.
  virtual HRESULT OnCaptureDone(LONG flag) = 0;  // 3

 protected:
  ~ICameraSink() = default;
};
