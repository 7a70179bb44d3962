// The capture and playback devices as the lecture tests watch them: opening and closing
// capture, the start and stop of the sound and the opening of playback are recorded; every
// other operation answers E_NOTIMPL.
#pragma once

#include "testing/stubs/audio_device_stubs.h"

namespace lecture_testing {

class FakeAudioDevices final
    : public ComObject<FakeAudioDevices, SingleThreadCount, testing_stubs::AudioDeviceMgrStub> {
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
  HRESULT OpenSoundOutPutDevice(HWND, DWORD, DWORD, DWORD, DWORD) override {
    ++playbackOpens;
    return S_OK;
  }
  HRESULT InitSound(HWND, DWORD, DWORD, DWORD, DWORD) override {
    ++soundStarts;
    return S_OK;
  }

 private:
  ~FakeAudioDevices() = default;
};

}  // namespace lecture_testing
