// The audio client as tests watch it: every piece of content sent to the room, in order.
#pragma once

#include <mutex>
#include <vector>

#include <QByteArray>

#include "interfaces/audio_center.h"
#include "port/com.h"

namespace testing_stubs {

// Only SendAudioData does any work: it adds to a list that sent() reads back. The reference count
// is atomic because the sending thread and the test's thread may both hold the object.
class FakeAudioCenter final : public ComObject<FakeAudioCenter, AtomicCount, DispatchStub<IAudioCenter>> {
 public:
  // Owns a copy of the bytes, so it stays valid after the sender reuses its buffer.
  struct Sent {
    QByteArray bytes;
    int contentType;
    DWORD seq;
    DWORD time;
  };

  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return E_NOTIMPL; }
  HRESULT SendAudioData(const BYTE* data, DWORD length, BYTE contentType, DWORD seq, DWORD time) override {
    const std::lock_guard guard(m_lock);
    // A null pointer is recorded as an empty array whatever the length says, so the call still
    // shows up in the list.
    m_sent.push_back({QByteArray(reinterpret_cast<const char*>(data), data ? int(length) : 0), contentType, seq, time});
    return S_OK;
  }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvPacket(WORD, IBaseData*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT PushAudioFrame(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ReleaseDeviceMgr() override { return E_NOTIMPL; }

  // Any thread: the sender runs on the player's file thread.
  std::vector<Sent> sent() const {
    const std::lock_guard guard(m_lock);
    // Returns a copy made while the lock is held; later sends do not change it.
    return m_sent;
  }

 private:
  // Lets the base reach the private destructor.
  friend class ComObject<FakeAudioCenter, AtomicCount, DispatchStub<IAudioCenter>>;
  ~FakeAudioCenter() override = default;

  // Mutable so that the const sent() can lock it.
  mutable std::mutex m_lock;
  std::vector<Sent> m_sent;
};

}  // namespace testing_stubs
