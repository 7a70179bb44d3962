#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "decoders/user_decoder_map.h"
#include "mix/speaker_mixer.h"
#include "output/sound_output.h"
#include "recording/recorder_tap.h"
#include "testing/stubs/fake_clipvault.h"

namespace {

constexpr int kChunkBytes = 320;

// A mixer driven round by round on a clock that stands still, so no speaker expires; what it
// passes on is read back from the recorder, which takes the received voices.
class SpeakerMixerTest : public ::testing::Test {
 protected:
  SpeakerMixerTest() {
    recorder.Hold(clipvault.get());
    recorder.SetRecordMode(audio::RecorderTap::kReceivedVoices);
  }

  // Heard now: the clock stands still, so the map's clean-up thread never forgets him.
  void addSpeaker(DWORD uin) {
    ASSERT_TRUE(speakers.Insert(uin, std::make_unique<audio::CUserDecoder>(uin), now.load()));
  }

  // `chunks` decoded chunks of one value, as his decode thread would report them.
  void decoded(DWORD uin, int chunks, std::int16_t value) {
    audio::CUserDecoder* decoder = speakers.Find(uin);
    ASSERT_TRUE(decoder);
    const std::vector<std::int16_t> samples(kChunkBytes / 2, value);
    for (int i = 0; i < chunks; ++i)
      decoder->OnDecodedFrame(reinterpret_cast<const BYTE*>(samples.data()), kChunkBytes, uin);
    speakers.Release(uin);
  }

  // The blocks passed on so far, as samples.
  std::vector<std::vector<std::int16_t>> passedOn() const {
    std::vector<std::vector<std::int16_t>> blocks;
    for (const auto& bytes : clipvault->blocks()) {
      blocks.emplace_back(bytes.size() / 2);
      std::memcpy(blocks.back().data(), bytes.data(), bytes.size());
    }
    return blocks;
  }

  std::atomic<DWORD> now{5000};
  audio::CUserDecoderMap speakers{[this] { return now.load(); }};
  audio::CSoundOutPut output{nullptr};
  audio::RecorderTap recorder;
  ComPtr<testing_stubs::FakeClipvault> clipvault = testing_stubs::FakeClipvault::Make();
  audio::CSpeakerMixer mixer{speakers, output, recorder, [this] { return now.load(); }};
};

TEST_F(SpeakerMixerTest, OneSpeakerIsPassedOnUnmixedUpToASecondARound) {
  addSpeaker(7);
  decoded(7, 110, -1234);  // 35200 bytes
  EXPECT_EQ(mixer.MixCycle(), 1);
  EXPECT_EQ(mixer.MixCycle(), 1);
  EXPECT_EQ(mixer.MixCycle(), 1);  // drained: nothing more
  const auto blocks = passedOn();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size() * 2, 32000u);
  EXPECT_EQ(blocks[1].size() * 2, 3200u);
  for (const auto& block : blocks)
    for (std::int16_t sample : block) ASSERT_EQ(sample, -1234);
  EXPECT_EQ(output.PlayQueueCount(), 2u);  // the speakers get the same blocks
}

TEST_F(SpeakerMixerTest, SpeakersWaitForOneWithoutSoundWhileThePullGrows) {
  addSpeaker(1);
  addSpeaker(2);
  decoded(1, 40, 100);
  EXPECT_EQ(mixer.MixCycle(), 100);  // speaker 2 has nothing: 3200 bytes would have been pulled
  EXPECT_EQ(mixer.MixCycle(), 100);  // 6400
  EXPECT_TRUE(passedOn().empty());

  decoded(2, 40, 7);
  mixer.MixCycle();  // 9600 bytes from each, mixed
  mixer.MixCycle();  // back to 3200: the rest of both
  const auto blocks = passedOn();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size() * 2, 9600u);
  EXPECT_EQ(blocks[1].size() * 2, 3200u);
  for (const auto& block : blocks)
    for (std::int16_t sample : block) ASSERT_EQ(sample, 107);

  // Both were emptied; speaker 1 goes on alone: nothing is taken until 2 has sound again.
  decoded(1, 20, 100);
  mixer.MixCycle();
  mixer.MixCycle();
  EXPECT_EQ(passedOn().size(), 2u);
  decoded(2, 20, 1);
  mixer.MixCycle();
  ASSERT_EQ(passedOn().size(), 3u);
  EXPECT_EQ(passedOn()[2][0], 101);
}

TEST_F(SpeakerMixerTest, ElevenSpeakersEachHaveASlotAndTheFirstTenAreMixed) {
  for (DWORD uin = 1; uin <= 11; ++uin) {
    addSpeaker(uin);
    decoded(uin, 1, std::int16_t(uin * 10));
  }
  mixer.MixCycle();
  const auto blocks = passedOn();
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].size(), std::size_t(kChunkBytes / 2));
  for (std::int16_t sample : blocks[0]) ASSERT_EQ(sample, 550);  // 10 + 20 + ... + 100

  // The eleventh speaker's sound was taken with the others: every queue is empty now.
  for (DWORD uin = 1; uin <= 11; ++uin) {
    audio::CUserDecoder* decoder = speakers.Find(uin);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->LookAtQueue(), audio::CUserDecoder::Look::Drained) << uin;
    speakers.Release(uin);
  }
}

TEST_F(SpeakerMixerTest, NothingGoesToTheRecorderOutsideItsRecordMode) {
  addSpeaker(3);
  recorder.SetRecordMode(audio::RecorderTap::kOwnVoice);
  decoded(3, 1, 9);
  mixer.MixCycle();
  recorder.SetRecordMode(audio::RecorderTap::kReceivedVoices);
  recorder.Release();
  EXPECT_FALSE(recorder.IsHeld());
  decoded(3, 1, 9);
  mixer.MixCycle();
  EXPECT_TRUE(passedOn().empty());
  EXPECT_EQ(output.PlayQueueCount(), 2u);
}

TEST_F(SpeakerMixerTest, TheThreadForgetsEverySpeakerWhenItEnds) {
  addSpeaker(4);
  ASSERT_TRUE(mixer.Start());
  EXPECT_FALSE(mixer.Start());
  EXPECT_TRUE(mixer.Stop());
  EXPECT_EQ(speakers.Size(), 0u);
}

}  // namespace
