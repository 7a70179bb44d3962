/*
 * Runs the voice path end to end on a recording sound device: a tone is encoded to Speex frames,
 * fed to the speaker map as received data, mixed, and played. The encoder, mixer and output run on
 * their own threads, so the test polls for results instead of counting rounds. What the device
 * recorded is then checked for the tone's frequency.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "decoders/user_decoder_map.h"
#include "mix/speaker_mixer.h"
#include "output/sound_output.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "recording/recorder_tap.h"
#include "speex/speex_codec.h"
#include "speex/speex_codec_sink.h"
#include "testing/event_loop.h"
#include "testing/tone_strength.h"

using testing_support::runUntil;

namespace {

// Keeps the frames an encoder makes.
class FrameKeeper final : public audio::ISpeexCodecSink {
 public:
  void OnEncodedFrame(const BYTE* data, int len, DWORD) override {
    const std::lock_guard guard(m_lock);
    m_frames.emplace_back(data, data + len);
  }
  // Returns a copy made under the lock, because the encoder may still be adding frames while the
  // test polls.
  std::vector<std::vector<BYTE>> frames() const {
    const std::lock_guard guard(m_lock);
    return m_frames;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_frames;
};

// One second of a 440 Hz tone as the speaker's client sends it: Speex frames.
std::vector<std::vector<BYTE>> spokenTone() {
  // 8000 samples a second on 2 channels make 16000 for one second, or 32000 bytes; that is above
  // the 25600 at which playback starts.
  std::vector<std::int16_t> samples(16000);
  port::ToneSource(440.0, 12000)->Fill(samples, {8000, 2});
  FrameKeeper keeper;
  audio::CSpeexCodec encoder(&keeper, 0);
  encoder.AddEncodeData(reinterpret_cast<const BYTE*>(samples.data()), int(samples.size() * 2));
  encoder.StartEncodeThread();
  // 100 frames for 32000 bytes means each frame covers 320 bytes of sound.
  EXPECT_TRUE(runUntil([&] { return keeper.frames().size() == 100; }, 60000));
  return keeper.frames();
}

}  // namespace

TEST(VoicePlayback, ASpeakersFramesAreDecodedMixedAndPlayed) {
  const auto device = std::make_shared<port::RecordingSoundDevice>();
  const auto previous = port::SetDefaultSoundDevice(device);
  {
    audio::CUserDecoderMap speakers([] { return DWORD(1000); });  // nobody expires meanwhile
    audio::CSoundOutPut output(nullptr);
    audio::RecorderTap recorder;
    audio::CSpeakerMixer mixer(speakers, output, recorder);
    ASSERT_TRUE(output.CreateDevice(GUID{}));
    ASSERT_TRUE(output.Open());
    ASSERT_TRUE(mixer.Start());

    for (const auto& frame : spokenTone()) ASSERT_TRUE(speakers.Receive(frame.data(), int(frame.size()), 42));
    // The device plays as its clock moves; playback ends once the ring is nearly empty.
    const auto playedSamples = [&] {
      device->Advance(40);
      return device->Streams().at(0).samples.size();
    };
    // Playback stops with up to 1280 bytes still in the ring, so waiting for all 32000 could never
    // end; two periods of slack leave 14720 samples to wait for.
    ASSERT_TRUE(runUntil([&] { return playedSamples() >= (32000 - 2560) / 2; }, 60000));

    EXPECT_TRUE(mixer.Stop());
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(speakers.Size(), 0u);
  }
  const std::vector<std::int16_t> played = device->Streams().at(0).samples;
  const std::vector<std::int16_t> steady(played.begin() + 1600, played.end());  // past the decoder's start
  const double at440 = testing_support::strengthAt(steady, 440.0);
  EXPECT_GT(at440, 0.25);
  for (double other : {300.0, 600.0, 880.0}) EXPECT_LT(testing_support::strengthAt(steady, other), at440 / 10) << other;
  // Restored only after the block above has destroyed the output and its stream.
  port::SetDefaultSoundDevice(previous);
}
