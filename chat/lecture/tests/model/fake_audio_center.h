// The voice-server client as the lecture tests watch it: the server it is given, its
// connections and disconnections are recorded; every other operation answers E_NOTIMPL.
#pragma once

#include <QString>

#include "interfaces/audio_center.h"
#include "port/bstr.h"

namespace lecture_testing {

// Tests read the public fields directly after the model has used the object through its interface.
class FakeAudioCenter final : public ComObject<FakeAudioCenter, SingleThreadCount, DispatchStub<IAudioCenter>> {
 public:
  QString server;
  // Stays -1 until a server is given, which keeps "never set" apart from port 0.
  LONG port = -1;
  DWORD group = 0;
  DWORD room = 0;
  DWORD ownUin = 0;
  int connects = 0;
  int disconnects = 0;

  // Each call overwrites the one before, so only the last server can be checked.
  HRESULT SetSrvInfo(BSTR address, LONG serverPort, DWORD number, DWORD subRoom, DWORD uin) override {
    server = ToQString(address, true);
    port = serverPort;
    group = number;
    room = subRoom;
    ownUin = uin;
    return S_OK;
  }
  // Reports success at once and ignores its arguments; check the address through SetSrvInfo's
  // fields.
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override {
    ++connects;
    return S_OK;
  }
  HRESULT DisConnect() override {
    ++disconnects;
    return S_OK;
  }

  // Code under test that starts to depend on one of these operations gets a failure.
  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SendAudioData(const BYTE*, DWORD, BYTE, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvPacket(WORD, IBaseData*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT PushAudioFrame(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ReleaseDeviceMgr() override { return E_NOTIMPL; }

 private:
  // Private, so the object cannot live on the stack and ends only through its reference count.
  ~FakeAudioCenter() = default;
};

}  // namespace lecture_testing
