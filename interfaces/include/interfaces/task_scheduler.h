// Deferred one-time tasks of other modules, run on the main thread one per idle pass of the
// message loop, after an optional delay.
#pragma once

#include "port/com.h"

struct ITimerSink;

struct ZV_INTERFACE IIMTaskScheduler : IUnknown {
  static constexpr IID iid = "{0BFB38F4-AC6B-4165-AFE4-9100E2B6502F}"_guid;
  // Calls sink->OnTimer(id) once, at an idle pass after `delayMs` (none when 0 or less).
  // E_UNEXPECTED for a null sink, a (sink, id) already queued, or a call from inside a task.
  virtual HRESULT AddTask(ITimerSink* sink, UINT id, LONG delayMs) = 0;
  // S_OK when the task was queued; 0x80070490 otherwise.
  virtual HRESULT RemoveTask(ITimerSink* sink, UINT id) = 0;

 protected:
  ~IIMTaskScheduler() = default;
};

inline constexpr CLSID CLSID_TaskScheduler = "{DF494CA2-188C-4962-9BFC-3E2D5D97AEF4}"_guid;
