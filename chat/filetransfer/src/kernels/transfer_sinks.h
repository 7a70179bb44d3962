// The call-back objects a transfer kernel gives Peerway and the timer service: each forwards
// to one handler of its kernel. The kernel empties them before it lets them go, so a late
// call-back answers 0 and does nothing.
#pragma once

#include <functional>

#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "interfaces/timer_sink.h"

namespace talkpane {

// Turns connection call-backs into three handlers that drop the connection pointer, so the kernel
// has to work with the connection it keeps itself.
class ConnectionSink final : public ComObject<ConnectionSink, SingleThreadCount, ILongConnectionSink> {
 public:
  std::function<void(DWORD reason)> onClosed;
  std::function<void(DWORD event)> onEvent;
  std::function<void(DWORD event, IBaseData* data)> onHandShake;

  // The kernel's destructor calls this after detaching the sink, since a reference held elsewhere
  // can keep the object alive longer than the kernel.
  void Clear() {
    onClosed = nullptr;
    onEvent = nullptr;
    onHandShake = nullptr;
  }
  HRESULT OnConnectionClosed(ILongConnection*, DWORD reason) override { return Call(onClosed, reason); }
  // Raw data is acknowledged and ignored; no handler exists for it.
  HRESULT OnRecvData(ILongConnection*, IBaseData*, const BYTE*, DWORD) override { return S_OK; }
  // The event's data object is dropped here; only the hand-shake call-back passes its data on.
  HRESULT OnConnectionEvent(ILongConnection*, DWORD event, IBaseData*) override { return Call(onEvent, event); }
  HRESULT OnHandShakeEvent(ILongConnection*, DWORD event, IBaseData* data) override {
    return Call(onHandShake, event, data);
  }

 private:
  // Being private, it leaves the reference count as the way to end the object, so an instance
  // cannot live on the stack.
  ~ConnectionSink() = default;
  // An empty handler is skipped. Handlers return nothing, so the caller gets S_OK whatever happens
  // inside them.
  template <typename Handler, typename... Args>
  static HRESULT Call(const Handler& handler, Args... args) {
    // A copy: the handler may clear this object.
    if (const Handler keep = handler) keep(args...);
    return S_OK;
  }
};

// The handlers the file sender's and the file receiver's call-backs share.
struct FileMoverHandlers {
  std::function<void(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed)> onProgress;
  // One handler serves both changes: false means the transfer was paused, true that it goes on.
  std::function<void(bool resumed)> onPauseChanged;
  std::function<void(DWORD result, IBaseData* data)> onComplete;

  void Clear() {
    onProgress = nullptr;
    onPauseChanged = nullptr;
    onComplete = nullptr;
  }
  HRESULT Progress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) const {
    // The copy keeps the running function and its captures alive if it calls Clear(). Nothing of
    // this object is touched afterwards.
    if (const auto keep = onProgress) keep(fileSize, transferred, startBase, speed);
    return S_OK;
  }
  HRESULT PauseChanged(bool resumed) const {
    if (const auto keep = onPauseChanged) keep(resumed);
    return S_OK;
  }
  HRESULT Complete(DWORD result, IBaseData* data) const {
    if (const auto keep = onComplete) keep(result, data);
    return S_OK;
  }
};

// Adapts the sender's interface to the shared handlers. Clear() comes from FileMoverHandlers, and
// the sender pointer is not passed on.
class SenderSink final : public ComObject<SenderSink, SingleThreadCount, IFileSenderSink>, public FileMoverHandlers {
 public:
  HRESULT OnTransferStart(IFileSender*) override { return S_OK; }
  HRESULT OnProgress(IFileSender*, DWORD size, DWORD done, DWORD base, DWORD speed) override {
    return Progress(size, done, base, speed);
  }
  HRESULT OnPaused(IFileSender*) override { return PauseChanged(false); }
  HRESULT OnResumed(IFileSender*) override { return PauseChanged(true); }
  HRESULT OnComplete(IFileSender*, DWORD result, IBaseData* data) override { return Complete(result, data); }

 private:
  ~SenderSink() = default;
};

// Same adaptation for the receiving side, so a kernel sets up its handlers alike in both
// directions.
class ReceiverSink final : public ComObject<ReceiverSink, SingleThreadCount, IFileReceiverSink>,
                           public FileMoverHandlers {
 public:
  // Answered without looking at the arguments; no handler learns of the request.
  HRESULT OnFileRequest(IFileReceiver*, BSTR, DWORD, BOOL, DWORD) override { return S_OK; }
  HRESULT OnProgress(IFileReceiver*, DWORD size, DWORD done, DWORD base, DWORD speed) override {
    return Progress(size, done, base, speed);
  }
  HRESULT OnPaused(IFileReceiver*) override { return PauseChanged(false); }
  HRESULT OnResumed(IFileReceiver*) override { return PauseChanged(true); }
  HRESULT OnComplete(IFileReceiver*, DWORD result, IBaseData* data) override { return Complete(result, data); }

 private:
  ~ReceiverSink() = default;
};

// One forwarder serves several timers of a kernel, told apart by the id. It has no Clear(), so the
// kernel empties onTimer directly.
class TimerForwarder final : public ComObject<TimerForwarder, SingleThreadCount, ITimerSink> {
 public:
  std::function<void(UINT id)> onTimer;

  HRESULT OnTimer(UINT id) override {
    if (const auto keep = onTimer) keep(id);
    return S_OK;
  }

 private:
  ~TimerForwarder() = default;
};

}  // namespace talkpane
