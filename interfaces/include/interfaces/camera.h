// The screenshot tool (Camera's CCameraMgr), started from the chat and group windows and by
// the "Camera" hot key, and the event of a finished capture.
#pragma once

#include "port/com.h"

struct ZV_INTERFACE ICameraMgr : IUnknown {
  static constexpr IID iid = "{AE566BF1-7A55-4A9E-A5B2-D3483F3CB16B}"_guid;
  // Runs one capture modally on the caller's thread: 1 when the selection was put on the
  // clipboard; 0 when the capture closed any other way (cancelled, saved to a file, or the
  // screen gave no picture); -1 when another capture runs in this session. (The group window
  // calls it Capture.)
  virtual LONG StartCapture() = 0;  // 3

 protected:
  ~ICameraMgr() = default;
};

// Sinks registered under this identifier hear that a capture started from the data route
// ended.
struct ZV_INTERFACE ICameraSink : IUnknown {
  static constexpr IID iid = "{1C861889-139E-44FB-B10E-0B80F5505F64}"_guid;
  // flag 0: that capture put its picture on the clipboard; any other value: it did not
  // (refused, -1), so the clipboard holds nothing of it.
  virtual HRESULT OnCaptureDone(LONG flag) = 0;  // 3

 protected:
  ~ICameraSink() = default;
};
