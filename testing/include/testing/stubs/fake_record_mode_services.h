// Audio's device manager and Fauxcam's video service as the lesson recorder reaches them: each
// records every recording mode it is given, in order.
#pragma once

#include <mutex>
#include <vector>

#include "interfaces/fauxcam.h"
#include "testing/stubs/audio_device_stubs.h"

namespace testing_stubs {

class RecordModes {
 public:
  void Add(LONG mode) {
    const std::lock_guard guard(m_lock);
    m_modes.push_back(mode);
  }
  std::vector<LONG> modes() const {
    const std::lock_guard guard(m_lock);
    // The copy is made while the lock is still held, since the guard is released only after the
    // return value is built; a returned reference would let a later Add change the vector under
    // the reader.
    return m_modes;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<LONG> m_modes;
};

class FakeRecordingAudioDevices final : public ComObject<FakeRecordingAudioDevices, AtomicCount, AudioDeviceMgrStub> {
 public:
  HRESULT SetRecordMode(LONG mode) override {
    // Neither range nor repeats are checked: calls with 1, 1 and 0 leave {1, 1, 0}.
    m_modes.Add(mode);
    return S_OK;
  }
  std::vector<LONG> modes() const { return m_modes.modes(); }

 private:
  // Gives ComObject access to the private destructor below, which outside code lacks.
  friend class ComObject<FakeRecordingAudioDevices, AtomicCount, AudioDeviceMgrStub>;
  ~FakeRecordingAudioDevices() override = default;
  RecordModes m_modes;
};

class FakeRecordingFauxcam final : public ComObject<FakeRecordingFauxcam, AtomicCount, IFauxcamMgr> {
 public:
  HRESULT CreateVideoWnd(HWND, HWND*, BSTR, LONG, DWORD, LONG, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT StartVideo() override { return E_NOTIMPL; }
  HRESULT CloseVideo() override { return E_NOTIMPL; }
  HRESULT OnRecvImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT StopVideo() override { return E_NOTIMPL; }
  HRESULT SetCaptureSize(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SelectRegion() override { return E_NOTIMPL; }
  HRESULT ApplyCaptureFormat() override { return E_NOTIMPL; }
  HRESULT SetSizeMode(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetSizeMode(LONG*) override { return E_NOTIMPL; }
  HRESULT OpenZoom() override { return E_NOTIMPL; }
  HRESULT CloseZoom() override { return E_NOTIMPL; }
  HRESULT OnLocalImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ZoomClosed() override { return E_NOTIMPL; }
  HRESULT SetTeacher(LONG) override { return E_NOTIMPL; }
  HRESULT StopPreview(LONG) override { return E_NOTIMPL; }
  HRESULT IsZoomed(LONG*) override { return E_NOTIMPL; }
  HRESULT SetRecording(LONG recording) override {
    m_modes.Add(recording);
    return S_OK;
  }
  HRESULT OnRecordImage(LONG, const BYTE*, LONG) override { return E_NOTIMPL; }
  std::vector<LONG> modes() const { return m_modes.modes(); }

 private:
  friend class ComObject<FakeRecordingFauxcam, AtomicCount, IFauxcamMgr>;
  ~FakeRecordingFauxcam() override = default;
  RecordModes m_modes;
};

}  // namespace testing_stubs
