// A base for test stand-ins of Audio's device manager: every operation answers E_NOTIMPL, so a
// stand-in overrides only the operations its test watches and still fills the whole table
// that real callers reach.
#pragma once

#include "interfaces/audio_device.h"

namespace testing_stubs {

class AudioDeviceMgrStub : public DispatchStub<IAudioDeviceMgr> {
 public:
  // The four results are not written, so a caller must look at the returned code before it reads
  // them.
  HRESULT GetAudioStatus(DWORD*, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  // The caller supplies the array; nothing is added to it.
  HRESULT GetSoundOutPutDevices(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetSoundInPutDevices(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT OpenSoundInPutDevice(DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT CloseSoundInPutDevice() override { return E_NOTIMPL; }
  HRESULT OpenSoundOutPutDevice(HWND, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT CloseSoundOutPutDevice() override { return E_NOTIMPL; }
  HRESULT InitSound(HWND, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ReleaseSound() override { return E_NOTIMPL; }
  HRESULT GetOutPutVolume(LONG*) override { return E_NOTIMPL; }
  HRESULT SetOutPutVolume(LONG) override { return E_NOTIMPL; }
  HRESULT GetMicGain(LONG*) override { return E_NOTIMPL; }
  HRESULT SetMicGain(LONG) override { return E_NOTIMPL; }
  HRESULT SetSilenceSuppress(LONG) override { return E_NOTIMPL; }
  HRESULT GetSilenceSuppress(LONG*) override { return E_NOTIMPL; }
  HRESULT SetEchoCancel(LONG) override { return E_NOTIMPL; }
  HRESULT GetEchoCancel(LONG*) override { return E_NOTIMPL; }
  HRESULT StartDeviceTest(HWND, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT StopDeviceTest() override { return E_NOTIMPL; }
  HRESULT ReservedOp1(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT ReservedOp2(LONG) override { return E_NOTIMPL; }
  HRESULT SetRecordMode(LONG) override { return E_NOTIMPL; }
  // The data is never read, so a null pointer or any length gives the same answer.
  HRESULT OnRecvAudioData(const BYTE*, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetStateFlag(LONG*) override { return E_NOTIMPL; }
  HRESULT ReleaseAudioCenter() override { return E_NOTIMPL; }
  HRESULT StartSoundInPut() override { return E_NOTIMPL; }
  HRESULT StopSoundInPut() override { return E_NOTIMPL; }
  HRESULT StartSoundOutPut() override { return E_NOTIMPL; }
  HRESULT StopSoundOutPut() override { return E_NOTIMPL; }
};

}  // namespace testing_stubs
