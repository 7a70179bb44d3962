// The device manager on the test sound device: the reference-counted devices, the events of
// opening and closing, the gain and volume settings, and the own voice on its way out: to the
// recorder as captured, to the audio client encoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/audio_device_mgr.h"
#include "interfaces/audio_center.h"
#include "interfaces/im_center.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "port/sound_wav.h"
#include "shared/base_data.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/stubs/fake_clipvault.h"
#include "testing/tone_strength.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace audio {
namespace {

class EventRecorder final : public ComObject<EventRecorder, SingleThreadCount, IAudioCenterEventSink> {
 public:
  HRESULT OnEvent(LONG event) override {
    events.push_back(event);
    return S_OK;
  }
  std::vector<LONG> events;

 private:
  friend class ComObject<EventRecorder, SingleThreadCount, IAudioCenterEventSink>;
  ~EventRecorder() override = default;
};

// The audio client as the manager reaches it: keeps the lengths of the encoded frames it is
// given and, like a room, hands them on to a listener's manager when there is one.
class FrameCounter final : public ComObject<FrameCounter, AtomicCount, DispatchStub<IAudioCenter>> {
 public:
  static constexpr DWORD kSpeakerUin = 1001;

  HRESULT PushAudioFrame(const BYTE* data, DWORD length) override {
    const std::lock_guard guard(m_lock);
    m_lengths.push_back(length);
    if (m_listener) (void)m_listener->OnRecvAudioData(data, length, kSpeakerUin);
    return S_OK;
  }
  std::vector<DWORD> lengths() {
    const std::lock_guard guard(m_lock);
    return m_lengths;
  }
  void relayTo(IAudioDeviceMgr* listener) {
    const std::lock_guard guard(m_lock);
    m_listener = listener;
  }

  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return E_NOTIMPL; }
  HRESULT SendAudioData(const BYTE*, DWORD, BYTE, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvPacket(WORD, IBaseData*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT ReleaseDeviceMgr() override { return E_NOTIMPL; }

 private:
  friend class ComObject<FrameCounter, AtomicCount, DispatchStub<IAudioCenter>>;
  ~FrameCounter() override = default;
  std::mutex m_lock;
  std::vector<DWORD> m_lengths;
  ComPtr<IAudioDeviceMgr> m_listener;
};

std::vector<std::int16_t> playedOn(const port::RecordingSoundDevice& device, float* gain = nullptr) {
  for (const port::RecordedStream& stream : device.Streams()) {
    if (stream.direction != port::SoundDirection::Playback) continue;
    if (gain) *gain = stream.gain;
    return stream.samples;
  }
  return {};
}

constexpr std::int16_t kCaptured = 1000;

class AudioDeviceMgrTest : public ::testing::Test {
 protected:
  AudioDeviceMgrTest() : m_previous(port::SetDefaultSoundDevice(device)) {
    device->SetDevices(port::SoundDirection::Capture, {{u"default"_s, u"Default"_s}, {u"hw:1"_s, u"USB microphone"_s}});
  }
  ~AudioDeviceMgrTest() override {
    mgr = nullptr;
    port::SetDefaultSoundDevice(m_previous);
  }
  void SetUp() override {
    ASSERT_TRUE(core.started());
    core.registerExtension(uuidof<IAudioCenterEventSink>(), events.get());
  }

  ComPtr<CAudioDeviceMgr> makeMgr() {
    return CAudioDeviceMgr::Make([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IClipvaultMgr>()) return recorder->QueryInterface(riid, out);
      if (riid == uuidof<IAudioCenter>()) return center->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
  }

  std::size_t openStreams() const {
    const std::vector<port::RecordedStream> streams = device->Streams();
    return std::size_t(std::count_if(streams.begin(), streams.end(), [](const auto& s) { return !s.closed; }));
  }

  // The capture source from now on holds only kCaptured.
  void captureConstant() {
    auto clip = std::make_shared<port::PcmClip>();
    clip->format = {8000, 2};
    clip->samples.assign(32000, kCaptured);
    device->SetCaptureSource(port::ClipSource(clip));
  }

  testing_core::TestCore core{{}};
  const std::shared_ptr<port::RecordingSoundDevice> device = std::make_shared<port::RecordingSoundDevice>();
  ComPtr<EventRecorder> events = EventRecorder::Make();
  ComPtr<testing_stubs::FakeClipvault> recorder = testing_stubs::FakeClipvault::Make();
  ComPtr<FrameCounter> center = FrameCounter::Make();
  ComPtr<CAudioDeviceMgr> mgr;

 private:
  std::shared_ptr<port::SoundDevice> m_previous;
};

TEST_F(AudioDeviceMgrTest, InitSoundCountsReferencesAndOpensTheDevicesOnlyOnTheFirst) {
  mgr = makeMgr();
  EXPECT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(openStreams(), 2u);  // capture and playback
  EXPECT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(device->StreamCount(), 2u);

  EXPECT_EQ(mgr->ReleaseSound(), S_OK);
  EXPECT_EQ(openStreams(), 2u);
  EXPECT_EQ(mgr->ReleaseSound(), S_OK);
  EXPECT_EQ(openStreams(), 0u);
  EXPECT_EQ(mgr->ReleaseSound(), S_OK);
  EXPECT_EQ(mgr->InitCount(), -1);

  EXPECT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(mgr->InitCount(), 1);
  EXPECT_EQ(openStreams(), 2u);
  EXPECT_EQ(device->StreamCount(), 4u);
  EXPECT_TRUE(events->events.empty());
}

TEST_F(AudioDeviceMgrTest, OpensAndClosesAreReportedToEveryEventSink) {
  mgr = makeMgr();
  struct Step {
    HRESULT (*call)(CAudioDeviceMgr&);
    HRESULT result;
    std::vector<LONG> events;
  };
  auto openIn = [](CAudioDeviceMgr& m) { return m.OpenSoundInPutDevice(0, 0, 0, 0); };
  auto closeIn = [](CAudioDeviceMgr& m) { return m.CloseSoundInPutDevice(); };
  auto openOut = [](CAudioDeviceMgr& m) { return m.OpenSoundOutPutDevice(nullptr, 0, 0, 0, 0); };
  auto closeOut = [](CAudioDeviceMgr& m) { return m.CloseSoundOutPutDevice(); };
  auto init = [](CAudioDeviceMgr& m) { return m.InitSound(nullptr, 0, 0, 0, 0); };
  const Step steps[] = {
      {openIn, S_FALSE, {15}},  // before InitSound
      {openOut, S_FALSE, {15}}, {init, S_OK, {}},
      {openIn, S_OK, {0}},      {openIn, S_FALSE, {}},  // open already: no event
      {openOut, S_OK, {4}},     {openOut, S_FALSE, {}},
      {closeIn, S_OK, {2}},     {closeIn, S_FALSE, {}},  // closed already: no event
      {closeOut, S_OK, {6}},    {closeOut, S_FALSE, {}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    events->events.clear();
    EXPECT_EQ(steps[i].call(*mgr), steps[i].result) << "step " << i;
    EXPECT_EQ(events->events, steps[i].events) << "step " << i;
  }
}

TEST_F(AudioDeviceMgrTest, AFailedFirstInitSoundReportsAndLeavesNoDeviceOpen) {
  device->SetDevices(port::SoundDirection::Capture, {});
  mgr = makeMgr();
  EXPECT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_FALSE);
  EXPECT_EQ(events->events, std::vector<LONG>{15});
  EXPECT_EQ(openStreams(), 0u);  // the playback stream opened first is closed again

  events->events.clear();
  EXPECT_EQ(mgr->OpenSoundInPutDevice(0, 0, 0, 0), S_FALSE);
  EXPECT_EQ(events->events, std::vector<LONG>{15});

  // Once the count is back at 0 a working device initialises.
  EXPECT_EQ(mgr->ReleaseSound(), S_OK);
  device->SetDevices(port::SoundDirection::Capture, {{u"default"_s, u"Default"_s}});
  EXPECT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(openStreams(), 2u);
}

TEST_F(AudioDeviceMgrTest, ListsTheNamedDevicesWithTheirGuidsAndDescriptions) {
  mgr = makeMgr();
  ComPtr<IBaseArray> list;
  ASSERT_TRUE(BaseData::CreateArray(list.Put()));
  ASSERT_EQ(mgr->GetSoundInPutDevices(list.get()), S_OK);
  UINT count = 0;
  ASSERT_EQ(list->GetCount(&count), S_OK);
  ASSERT_EQ(count, 1u);  // the default device is the caller's own first line
  ComPtr<IBaseData> record;
  ASSERT_EQ(list->GetSubData(0, record.Put()), S_OK);
  GUID guid;
  ASSERT_EQ(record->GetGuid(u"guidDevice", &guid), S_OK);
  EXPECT_EQ(guid, port::SoundDeviceGuid(u"hw:1"_s));
  QString description;
  EXPECT_TRUE(BaseData::GetStr(record.get(), u"strDesc", description));
  EXPECT_EQ(description, u"USB microphone"_s);
}

TEST_F(AudioDeviceMgrTest, MicGainIsClampedAndTheVolumeReadsBack) {
  mgr = makeMgr();
  for (const auto& [given, stored] : {std::pair{0, 1}, {-4, 1}, {1, 1}, {17, 17}, {30, 30}, {45, 30}}) {
    ASSERT_EQ(mgr->SetMicGain(given), S_OK);
    LONG gain = 0;
    ASSERT_EQ(mgr->GetMicGain(&gain), S_OK);
    EXPECT_EQ(gain, stored) << given;
  }

  EXPECT_EQ(mgr->SetOutPutVolume(70), S_FALSE);  // no playback stream yet
  ASSERT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(mgr->SetOutPutVolume(70), S_OK);
  LONG volume = 0;
  ASSERT_EQ(mgr->GetOutPutVolume(&volume), S_OK);
  EXPECT_EQ(volume, 70);
}

TEST_F(AudioDeviceMgrTest, OwnVoiceReachesTheRecorderBeforeTheGainAndTheClientEncoded) {
  captureConstant();
  mgr = makeMgr();
  ASSERT_EQ(mgr->SetMicGain(3), S_OK);
  ASSERT_EQ(mgr->SetRecordMode(1), S_OK);
  ASSERT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(mgr->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);

  // Encoded frames start flowing once the client has been looked up on the main thread.
  ASSERT_TRUE(runUntil([&] {
    device->Advance(40);
    return recorder->blocks().size() >= 4 && !center->lengths().empty();
  }));
  for (const std::vector<BYTE>& block : recorder->blocks()) {
    ASSERT_EQ(block.size(), 1280u);
    const auto* samples = reinterpret_cast<const std::int16_t*>(block.data());
    EXPECT_TRUE(std::all_of(samples, samples + 640, [](std::int16_t s) { return s == kCaptured; }));
  }
  EXPECT_EQ(center->lengths().front(), 38u);

  ASSERT_EQ(mgr->SetRecordMode(0), S_OK);
  ASSERT_EQ(mgr->CloseSoundInPutDevice(), S_OK);
  const std::size_t recorded = recorder->blocks().size();
  ASSERT_EQ(mgr->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);
  device->Advance(200);
  ASSERT_EQ(mgr->CloseSoundInPutDevice(), S_OK);
  EXPECT_EQ(recorder->blocks().size(), recorded);
}

TEST_F(AudioDeviceMgrTest, AToneCapturedByOneManagerIsHeardOnAnothersSpeakersAtItsVolume) {
  device->SetCaptureSource(port::ToneSource(440.0, 12000));
  mgr = makeMgr();
  ASSERT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);

  // The listener's manager plays on a device of its own.
  const auto speakers = std::make_shared<port::RecordingSoundDevice>();
  port::SetDefaultSoundDevice(speakers);
  const ComPtr<CAudioDeviceMgr> listener = CAudioDeviceMgr::Make(ServiceSource{});
  ASSERT_EQ(listener->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(listener->OpenSoundOutPutDevice(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(listener->SetOutPutVolume(70), S_OK);

  // The speaker's frames flow once his manager has found the client.
  ASSERT_EQ(mgr->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);
  ASSERT_TRUE(runUntil([&] {
    device->Advance(40);
    return !center->lengths().empty();
  }));
  // 1.2 s of the tone reach the listener, 40 ms (four frames) at a time, before anything plays.
  center->relayTo(listener.get());
  for (int step = 0; step < 30; ++step) {
    const std::size_t sent = center->lengths().size();
    device->Advance(40);
    ASSERT_TRUE(runUntil([&] { return center->lengths().size() >= sent + 4; })) << step;
  }
  // The speakers' clock moves only while the play side has written the next period, so a loaded
  // machine cannot make them run dry.
  std::size_t playedMs = 0;
  ASSERT_TRUE(runUntil(
      [&] {
        const std::size_t written = playedOn(*speakers).size();
        if (written >= (playedMs + 40) * 16) {
          speakers->Advance(40);
          playedMs += 40;
        }
        return written >= 16000;  // a second of sound
      },
      60000));
  ASSERT_EQ(mgr->CloseSoundInPutDevice(), S_OK);
  ASSERT_EQ(listener->CloseSoundOutPutDevice(), S_OK);
  center->relayTo(nullptr);

  float gain = 0;
  const std::vector<std::int16_t> played = playedOn(*speakers, &gain);
  EXPECT_EQ(port::HundredthsDbOfGain(gain), -1500);
  // Past the decoder's first 0.4 s the fifths of a second hold the tone and little else; a
  // starved machine may spoil one or two with a gap, not the path.
  const testing_support::ToneWindows windows = testing_support::toneWindows(played, 3200, played.size(), 440.0);
  EXPECT_GE(windows.total, 4);
  EXPECT_GE(windows.holding * 3, windows.total * 2) << windows.holding << " of " << windows.total;
}

}  // namespace

}  // namespace audio
