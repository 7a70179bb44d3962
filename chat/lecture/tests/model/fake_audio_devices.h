// The capture and playback devices as the lecture tests watch them: opening and closing
// capture, the start and stop of the sound and the opening of playback are recorded; every other operation answers
// E_NOTIMPL.
#pragma once

#include "interfaces/audio_device.h"

namespace lecture_testing {

class FakeAudioDevices final : public ComObject<FakeAudioDevices, SingleThreadCount, DispatchStub<IAudioDeviceMgr>> {
 public:
  bool captureOpen = false;
  int captureOpens = 0;
  int captureCloses = 0;
  int soundReleases = 0;
  int soundStarts = 0;
  int playbackOpens = 0;

  HRESULT OpenSoundInPutDevice(DWORD, DWORD, DWORD, DWORD) override {
    captureOpen = true;
    ++captureOpens;
    return S_OK;
  }
  HRESULT CloseSoundInPutDevice() override {
    captureOpen = false;
    ++captureCloses;
    return S_OK;
  }
  HRESULT ReleaseSound() override {
    ++soundReleases;
    return S_OK;
  }
  HRESULT CloseSoundOutPutDevice() override { return S_OK; }

  HRESULT GetAudioStatus(DWORD*, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetSoundOutPutDevices(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetSoundInPutDevices(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT OpenSoundOutPutDevice(HWND, DWORD, DWORD, DWORD, DWORD) override {
    ++playbackOpens;
    return S_OK;
  }
  HRESULT InitSound(HWND, DWORD, DWORD, DWORD, DWORD) override {
    ++soundStarts;
    return S_OK;
  }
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
  HRESULT OnRecvAudioData(const BYTE*, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetStateFlag(LONG*) override { return E_NOTIMPL; }
  HRESULT ReleaseAudioCenter() override { return E_NOTIMPL; }
  HRESULT StartSoundInPut() override { return E_NOTIMPL; }
  HRESULT StopSoundInPut() override { return E_NOTIMPL; }
  HRESULT StartSoundOutPut() override { return E_NOTIMPL; }
  HRESULT StopSoundOutPut() override { return E_NOTIMPL; }

 private:
  ~FakeAudioDevices() = default;
};

}  // namespace lecture_testing
