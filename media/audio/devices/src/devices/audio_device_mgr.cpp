/*
 * Joins the sound devices, the codec, the mixer and the recorder into two voice paths and guards
 * the order in which they open. A captured period goes to the recorder as it came, then gained to
 * the codec, whose encode thread pushes the frames to the audio client. Received frames go to the
 * speakers, which the mixer shares with the output and the recorder. InitSound has to succeed
 * before either side opens, and each side's open flag turns a repeated open or close into S_FALSE
 * without an event. The audio client is looked up on the main thread and shared with the encode
 * thread under a lock.
 */
#include "devices/audio_device_mgr.h"

#include <algorithm>
#include <cstring>

#include "common/vec_sink.h"
#include "devicetest/mic_gain.h"
#include "devicetest/sound_device_test.h"
#include "interfaces/audio_center.h"
#include "interfaces/clipvault.h"
#include "interfaces/im_center.h"
#include "port/answer_as.h"
#include "port/guid.h"
#include "port/post_to_main.h"
#include "push/audio_service.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace audio {
namespace {

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", format, args...);
}

// A device GUID as callers pass it, four 32-bit words in memory order.
GUID GuidOfWords(DWORD first, DWORD second, DWORD third, DWORD fourth) {
  // The bytes are copied as they lie, not converted field by field. With the usual GUID layout on
  // a little-endian machine, a second word of 0x11223344 gives Data2 = 0x3344 and Data3 = 0x1122.
  const DWORD words[4] = {first, second, third, fourth};
  GUID guid;
  std::memcpy(&guid, words, sizeof guid);
  return guid;
}

// The listed devices a caller can name by GUID: the default device is the caller's own line.
std::vector<port::SoundDeviceEntry> NamedDevices(port::SoundDirection direction) {
  std::vector<port::SoundDeviceEntry> entries = port::DefaultSoundDevice()->Devices(direction);
  std::erase_if(entries,
                [](const port::SoundDeviceEntry& entry) { return port::SoundDeviceGuid(entry.name).IsNull(); });
  return entries;
}

}  // namespace

CAudioDeviceMgr::CAudioDeviceMgr() : CAudioDeviceMgr(PlatformService) {}

// The device lists are taken once, here, so a device plugged in later is not listed by this
// object. The output keeps a pointer to the echo stage inside m_input, so m_input has to stay
// declared before m_output.
CAudioDeviceMgr::CAudioDeviceMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_playbackDevices(NamedDevices(port::SoundDirection::Playback)),
      m_captureDevices(NamedDevices(port::SoundDirection::Capture)),
      m_self(std::make_shared<CAudioDeviceMgr*>(this)),
      m_output(&m_input.Echo()),
      m_mixer(m_speakers, m_output, m_recorder),
      m_codec(static_cast<ISpeexCodecSink*>(this), 0),
      m_test(std::make_unique<CSoundDeviceTest>()) {
  // Started last, because encoded frames come back to this object and need its members made.
  m_codec.StartEncodeThread();
}

CAudioDeviceMgr::~CAudioDeviceMgr() {
  // The encode thread copies m_self into its posts, so it has to end before m_self is reset. The
  // reset then expires the weak pointers of posts still waiting for the main thread.
  m_codec.StopEncodeThread();
  m_self.reset();
  (void)m_input.Stop();
  (void)m_output.Close();
  (void)m_mixer.Stop();
  m_test.reset();
  m_speakers.Stop();
}

HRESULT CAudioDeviceMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CAudioDeviceMgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetAudioStatus(DWORD* playRing, DWORD* playQueue, DWORD* encodeQueue, DWORD* decodeQueue) {
  // All four pointers are checked before the first write, so a refused call leaves the caller's
  // values untouched.
  if (!playRing || !playQueue || !encodeQueue || !decodeQueue) return E_POINTER;
  *playRing = m_output.PlayRingCount();
  *playQueue = m_output.PlayQueueCount();
  *encodeQueue = DWORD(m_codec.EncodeQueueCount());
  *decodeQueue = 0;
  return S_OK;
}

HRESULT CAudioDeviceMgr::AppendDevices(const std::vector<port::SoundDeviceEntry>& entries, IBaseArray* devices) {
  if (!devices) return E_POINTER;
  for (const port::SoundDeviceEntry& entry : entries) {
    ComPtr<IBaseData> record;
    if (!BaseData::CreateData(record.Put())) return E_OUTOFMEMORY;
    (void)record->SetGuid(u"guidDevice", port::SoundDeviceGuid(entry.name));
    (void)record->SetStr(u"strDesc", BaseData::Wide(entry.description));
    (void)devices->AddData(record.get());
  }
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetSoundOutPutDevices(IBaseArray* devices) {
  return AppendDevices(m_playbackDevices, devices);
}

HRESULT CAudioDeviceMgr::GetSoundInPutDevices(IBaseArray* devices) { return AppendDevices(m_captureDevices, devices); }

HRESULT CAudioDeviceMgr::InitSound(HWND, DWORD guid1, DWORD guid2, DWORD guid3, DWORD guid4) {
  // Done ahead of the count check, so a later InitSound can still pick up a recorder that an
  // earlier one did not find.
  if (!m_recorder.IsHeld()) {
    if (const ComPtr<IClipvaultMgr> recorder = FindService<IClipvaultMgr>(m_services)) m_recorder.Hold(recorder.get());
  }
  // A count driven below zero by extra releases starts over: -1 becomes 0, then 1, and the devices
  // open again. From 1 it goes to 2 and the call only counts, ignoring its GUID.
  m_initCount = std::max(m_initCount, 0) + 1;
  if (m_initCount != 1) return S_OK;
  const GUID device = GuidOfWords(guid1, guid2, guid3, guid4);
  // Both directions get the same GUID. Playback opens first, and capture is not tried when that
  // fails.
  if (m_output.CreateDevice(device) && m_input.CreateDevice(device)) {
    m_soundInitialised = true;
    Log(u"CAudioDeviceMgr::InitSound() Success! Reference count=%d", m_initCount);
    return S_OK;
  }
  // Whatever opened goes again, so that the next first InitSound finds the devices free.
  m_output.FreeDirectSound();
  m_input.FreeDevice();
  m_soundInitialised = false;
  FireEvent(kSoundNotInitialised);
  Log(u"CAudioDeviceMgr::InitSound() Failure! Reference count=%d", m_initCount);
  // The count stays at 1 after a failure, so a ReleaseSound has to bring it back to 0 before
  // another InitSound tries the devices.
  return S_FALSE;
}

HRESULT CAudioDeviceMgr::ReleaseSound() {
  m_recorder.Release();
  // Only the step from 1 to 0 closes the devices. From 2 the count drops to 1 and they stay open;
  // from 0 it goes to -1 and nothing is freed.
  if (--m_initCount != 0 || !m_soundInitialised) return S_OK;
  m_output.FreeDirectSound();
  m_input.FreeDevice();
  Log(u"CAudioDeviceMgr::ReleaseSound() Success! Reference count=%d", m_initCount);
  return S_OK;
}

// The GUID words are ignored: the device is the one InitSound opened, and this call only starts
// its stream and thread.
HRESULT CAudioDeviceMgr::OpenSoundInPutDevice(DWORD, DWORD, DWORD, DWORD) {
  if (m_captureOpen) return S_FALSE;
  if (!m_soundInitialised) {
    FireEvent(kSoundNotInitialised);
    return S_FALSE;
  }
  if (!m_input.Start(static_cast<ISoundInPutSink*>(this))) {
    FireEvent(kCaptureOpenFailed);
    Log(u"CAudioDeviceMgr::OpenSoundInPutDevice Failure!");
    return S_FALSE;
  }
  m_captureOpen = true;
  FireEvent(kCaptureOpened);
  Log(u"CAudioDeviceMgr::OpenSoundInPutDevice Success!");
  return S_OK;
}

HRESULT CAudioDeviceMgr::CloseSoundInPutDevice() {
  if (!m_captureOpen) return S_FALSE;
  if (!m_soundInitialised) {
    FireEvent(kSoundNotInitialised);
    return S_FALSE;
  }
  // Stop fails when the capture thread does not end in time. The open flag then stays set, so the
  // close can be called again.
  if (!m_input.Stop()) {
    FireEvent(kCaptureCloseFailed);
    Log(u"CAudioDeviceMgr::CloseSoundInPutDevice Failure!");
    return S_FALSE;
  }
  m_captureOpen = false;
  FireEvent(kCaptureClosed);
  Log(u"CAudioDeviceMgr::CloseSoundInPutDevice Success!");
  return S_OK;
}

HRESULT CAudioDeviceMgr::OpenSoundOutPutDevice(HWND, DWORD, DWORD, DWORD, DWORD) {
  if (m_playbackOpen) return S_FALSE;
  if (!m_soundInitialised) {
    FireEvent(kSoundNotInitialised);
    return S_FALSE;
  }
  if (!m_output.Open()) {
    FireEvent(kPlaybackOpenFailed);
    Log(u"CAudioDeviceMgr::OpenSoundOutPutDevice Failure!");
    return S_FALSE;
  }
  // Set only once the output is open. Until then OnRecvAudioData, which may run on another thread,
  // drops what it is given.
  m_acceptReceived = true;
  m_playbackOpen = true;
  (void)m_mixer.Start();
  FireEvent(kPlaybackOpened);
  Log(u"CAudioDeviceMgr::OpenSoundOutPutDevice Success!");
  return S_OK;
}

HRESULT CAudioDeviceMgr::CloseSoundOutPutDevice() {
  if (!m_playbackOpen) return S_FALSE;
  if (!m_soundInitialised) {
    FireEvent(kSoundNotInitialised);
    return S_FALSE;
  }
  if (!m_output.Close()) {
    FireEvent(kPlaybackCloseFailed);
    Log(u"CAudioDeviceMgr::CloseSoundOutPutDevice Failure!");
    return S_FALSE;
  }
  m_acceptReceived = false;
  m_playbackOpen = false;
  (void)m_mixer.Stop();
  FireEvent(kPlaybackClosed);
  Log(u"CAudioDeviceMgr::CloseSoundOutPutDevice Success!");
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetOutPutVolume(LONG* volume) {
  if (!volume) return E_POINTER;
  int value = 0;
  if (!m_output.GetVolume(value)) return S_FALSE;
  *volume = value;
  return S_OK;
}

// The device test is given the volume too, but the result is the voice output's alone: S_FALSE
// while there is no playback stream.
HRESULT CAudioDeviceMgr::SetOutPutVolume(LONG volume) {
  (void)m_test->SetVolume(int(volume));
  return m_output.SetVolume(int(volume)) ? S_OK : S_FALSE;
}

HRESULT CAudioDeviceMgr::GetMicGain(LONG* gain) {
  if (!gain) return E_POINTER;
  *gain = m_micGain;
  return S_OK;
}

HRESULT CAudioDeviceMgr::SetMicGain(LONG gain) {
  // Out-of-range gains are pulled to the nearest limit and not refused: 0 is stored as 1, 45 as
  // 30. The capture thread reads the value for each period, so a change takes effect while
  // capturing.
  m_micGain = int(std::clamp(gain, kMinMicGain, kMaxMicGain));
  m_test->SetGain(m_micGain);
  return S_OK;
}

HRESULT CAudioDeviceMgr::SetSilenceSuppress(LONG on) {
  // Only positive values switch on; -1 switches off just as 0 does. SetEchoCancel reads its
  // argument the same way.
  m_codec.SetSilenceSuppress(on > 0);
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetSilenceSuppress(LONG* on) {
  if (!on) return E_POINTER;
  *on = m_codec.GetSilenceSuppress() ? 1 : 0;
  return S_OK;
}

HRESULT CAudioDeviceMgr::SetEchoCancel(LONG on) {
  m_input.Echo().SetEnabled(on > 0);
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetEchoCancel(LONG* on) {
  if (!on) return E_POINTER;
  *on = m_input.Echo().IsEnabled() ? 1 : 0;
  return S_OK;
}

HRESULT CAudioDeviceMgr::StartDeviceTest(HWND window, DWORD in1, DWORD in2, DWORD in3, DWORD in4, DWORD out1,
                                         DWORD out2, DWORD out3, DWORD out4) {
  const bool started = m_test->Start(window, GuidOfWords(in1, in2, in3, in4), GuidOfWords(out1, out2, out3, out4));
  return started ? S_OK : S_FALSE;
}

HRESULT CAudioDeviceMgr::StopDeviceTest() {
  m_test->Stop();
  return S_OK;
}

HRESULT CAudioDeviceMgr::SetRecordMode(LONG mode) {
  m_recorder.SetRecordMode(int(mode));
  return S_OK;
}

HRESULT CAudioDeviceMgr::OnRecvAudioData(const BYTE* data, DWORD length, DWORD uin) {
  // Frames that arrive while playback is closed or paused are dropped, and the caller still gets
  // S_OK.
  if (m_acceptReceived && data && length > 0) (void)m_speakers.Receive(data, int(length), uin);
  return S_OK;
}

HRESULT CAudioDeviceMgr::GetStateFlag(LONG* state) {
  if (!state) return E_POINTER;
  *state = 0;
  return S_OK;
}

HRESULT CAudioDeviceMgr::ReleaseAudioCenter() {
  // Declared before the guard and so destroyed after it: the reference is given up with the lock
  // already free. The next encoded frame then asks for a new lookup.
  ComPtr<IAudioCenter> released;
  const std::lock_guard guard(m_centerLock);
  released = std::move(m_center);
  return S_OK;
}

// This pauses and resumes the stream alone: the capture thread keeps running, the open flag stays
// as it is and no event is sent.
HRESULT CAudioDeviceMgr::StartSoundInPut() { return m_input.StartCapture() ? S_OK : S_FALSE; }

HRESULT CAudioDeviceMgr::StopSoundInPut() { return m_input.StopCapture() ? S_OK : S_FALSE; }

HRESULT CAudioDeviceMgr::StartSoundOutPut() {
  if (!m_output.StartSoundOutPut()) return S_FALSE;
  m_acceptReceived = true;
  return S_OK;
}

HRESULT CAudioDeviceMgr::StopSoundOutPut() {
  // Cleared before the output stops, the reverse of StartSoundOutPut, so that frames are accepted
  // only while the output is meant to run.
  m_acceptReceived = false;
  return m_output.StopSoundOutPut() ? S_OK : S_FALSE;
}

void CAudioDeviceMgr::OnSoundInPutData(const BYTE* pcm, int len) {
  if (!pcm || len <= 0) return;
  m_recorder.Hand(RecorderTap::kOwnVoice, pcm, len);
  // The gain works on a copy, since the captured bytes are const. The buffer is a member so that
  // its memory is reused from period to period; only the capture thread may touch it.
  m_gained.assign(pcm, pcm + len);
  (void)ApplyMicGain(m_gained.data(), len, m_micGain);
  m_codec.AddEncodeData(m_gained.data(), len);
}

void CAudioDeviceMgr::OnEncodedFrame(const BYTE* data, int len, DWORD) {
  ComPtr<IAudioCenter> center;
  {
    const std::lock_guard guard(m_centerLock);
    // The local reference keeps the client alive through the push below, which runs without the
    // lock, even if ReleaseAudioCenter clears the member meanwhile.
    center = m_center;
    // The platform core is asked on the main thread; frames until it answers are dropped.
    if (!center && !m_lookUpPosted) {
      // The flag keeps a single lookup queued however many frames pass. It takes the result of the
      // post, so if that is false the next frame posts again.
      m_lookUpPosted = port::PostToMain(std::weak_ptr<CAudioDeviceMgr*>(m_self),
                                        [](CAudioDeviceMgr* mgr) { mgr->LookUpAudioCenter(); });
    }
  }
  if (center) (void)center->PushAudioFrame(data, DWORD(len));
}

void CAudioDeviceMgr::LookUpAudioCenter() {
  // The search runs before the lock is taken, so the encode thread does not wait for it.
  ComPtr<IAudioCenter> center = FindService<IAudioCenter>(m_services);
  const std::lock_guard guard(m_centerLock);
  // Cleared even when no client was found, so that the next encoded frame can post another lookup.
  m_lookUpPosted = false;
  if (!m_center) m_center = std::move(center);
}

void CAudioDeviceMgr::OnDecodedFrame(const BYTE* pcm, int len, DWORD) {
  // Only a block of exactly two codec frame lengths goes to the output; any other length is
  // dropped.
  if (len == 2 * CSpeexCodec::kFrameBytes) m_output.AddPlayData(pcm, len);
}

void CAudioDeviceMgr::FireEvent(LONG event) {
  // Runs on the calling thread. A sink's result is ignored, so one that fails does not keep the
  // event from the others.
  for (IAudioCenterEventSink* sink : CVecSink<IAudioCenterEventSink>()) (void)sink->OnEvent(event);
}

}  // namespace audio
