// The lecture room's sound devices: created once for all users (InitSound and ReleaseSound
// count references), the capture side that gains, encodes and hands the own voice to the
// audio client, the playback side with the speakers' decoding and mixing, the settings and the
// device test. Opens and closes are reported to every IAudioCenterEventSink. Every call but
// OnRecvAudioData comes from the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/sound_input.h"
#include "decoders/user_decoder_map.h"
#include "interfaces/audio_device.h"
#include "interfaces/platform_core.h"
#include "mix/speaker_mixer.h"
#include "output/sound_output.h"
#include "port/sound.h"
#include "port/visibility.h"
#include "recording/recorder_tap.h"
#include "shared/service_source.h"
#include "speex/sound_input_sink.h"
#include "speex/speex_codec.h"
#include "speex/speex_codec_sink.h"

struct IAudioCenter;

namespace audio {

class CSoundDeviceTest;

class ZV_TEST_API CAudioDeviceMgr : public ComObject<CAudioDeviceMgr, AtomicCount, DispatchStub<IAudioDeviceMgr>,
                                                     DispatchStub<IIMComponent>, ClassInfoStub>,
                                    private ISoundInPutSink,
                                    private ISpeexCodecSink {
 public:
  // The events of IAudioCenterEventSink this class sends.
  enum Event : LONG {
    kCaptureOpened = 0,
    kCaptureOpenFailed = 1,
    kCaptureClosed = 2,
    kCaptureCloseFailed = 3,
    kPlaybackOpened = 4,
    kPlaybackOpenFailed = 5,
    kPlaybackClosed = 6,
    kPlaybackCloseFailed = 7,
    kSoundNotInitialised = 15,
  };
  static constexpr LONG kMinMicGain = 1;
  static constexpr LONG kMaxMicGain = 30;

  CAudioDeviceMgr();
  explicit CAudioDeviceMgr(ServiceSource services);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IAudioDeviceMgr
  HRESULT GetAudioStatus(DWORD* playRing, DWORD* playQueue, DWORD* encodeQueue, DWORD* decodeQueue) override;
  HRESULT GetSoundOutPutDevices(IBaseArray* devices) override;
  HRESULT GetSoundInPutDevices(IBaseArray* devices) override;
  HRESULT OpenSoundInPutDevice(DWORD, DWORD, DWORD, DWORD) override;
  HRESULT CloseSoundInPutDevice() override;
  HRESULT OpenSoundOutPutDevice(HWND, DWORD, DWORD, DWORD, DWORD) override;
  HRESULT CloseSoundOutPutDevice() override;
  HRESULT InitSound(HWND window, DWORD guid1, DWORD guid2, DWORD guid3, DWORD guid4) override;
  HRESULT ReleaseSound() override;
  HRESULT GetOutPutVolume(LONG* volume) override;
  HRESULT SetOutPutVolume(LONG volume) override;
  HRESULT GetMicGain(LONG* gain) override;
  HRESULT SetMicGain(LONG gain) override;
  HRESULT SetSilenceSuppress(LONG on) override;
  HRESULT GetSilenceSuppress(LONG* on) override;
  HRESULT SetEchoCancel(LONG on) override;
  HRESULT GetEchoCancel(LONG* on) override;
  HRESULT StartDeviceTest(HWND window, DWORD in1, DWORD in2, DWORD in3, DWORD in4, DWORD out1, DWORD out2, DWORD out3,
                          DWORD out4) override;
  HRESULT StopDeviceTest() override;
  HRESULT ReservedOp1(LONG, LONG) override { return S_OK; }
  HRESULT ReservedOp2(LONG) override { return S_OK; }
  HRESULT SetRecordMode(LONG mode) override;
  HRESULT OnRecvAudioData(const BYTE* data, DWORD length, DWORD uin) override;
  HRESULT GetStateFlag(LONG* state) override;
  HRESULT ReleaseAudioCenter() override;
  HRESULT StartSoundInPut() override;
  HRESULT StopSoundInPut() override;
  HRESULT StartSoundOutPut() override;
  HRESULT StopSoundOutPut() override;
  // IIMComponent: nothing to start or stop, no extension.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override;

  int InitCount() const { return m_initCount; }

 protected:
  ~CAudioDeviceMgr() override;

 private:
  friend class ComObject<CAudioDeviceMgr, AtomicCount, DispatchStub<IAudioDeviceMgr>, DispatchStub<IIMComponent>,
                         ClassInfoStub>;

  // ISoundInPutSink, on the capture thread.
  void OnSoundInPutData(const BYTE* pcm, int len) override;
  // ISpeexCodecSink, on the encode thread.
  void OnEncodedFrame(const BYTE* data, int len, DWORD tag) override;
  void OnDecodedFrame(const BYTE* pcm, int len, DWORD tag) override;

  // Main thread: the audio client for the encoded frames, when it is not known yet.
  void LookUpAudioCenter();
  static void FireEvent(LONG event);
  static HRESULT AppendDevices(const std::vector<port::SoundDeviceEntry>& entries, IBaseArray* devices);

  ServiceSource m_services;
  std::vector<port::SoundDeviceEntry> m_playbackDevices;
  std::vector<port::SoundDeviceEntry> m_captureDevices;
  bool m_captureOpen = false;
  bool m_playbackOpen = false;
  bool m_soundInitialised = false;
  int m_initCount = 0;
  std::atomic<int> m_micGain{kMinMicGain};
  std::atomic<bool> m_acceptReceived{false};
  std::vector<BYTE> m_gained;  // the capture thread's

  std::mutex m_centerLock;
  ComPtr<IAudioCenter> m_center;  // under m_centerLock
  bool m_lookUpPosted = false;    // under m_centerLock
  // Lets the encode thread's posts reach this object only while it lives.
  std::shared_ptr<CAudioDeviceMgr*> m_self;

  RecorderTap m_recorder;
  CSoundInPut m_input;
  CSoundOutPut m_output;
  CUserDecoderMap m_speakers;
  CSpeakerMixer m_mixer;
  CSpeexCodec m_codec;
  std::unique_ptr<CSoundDeviceTest> m_test;
};

}  // namespace audio
