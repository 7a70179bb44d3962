#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "port/sound_recorder.h"
#include "speex/speex_codec.h"
#include "speex/speex_codec_sink.h"
#include "testing/event_loop.h"
#include "testing/tone_strength.h"

using testing_support::runUntil;
using testing_support::strengthAt;

namespace {

constexpr int kFrameBytes = audio::CSpeexCodec::kFrameBytes;

// Keeps what the codec reports; with `loopBack`, hands each encoded frame to the decoder, as
// the device test does.
class CodecOutputRecorder final : public audio::ISpeexCodecSink {
 public:
  void OnEncodedFrame(const BYTE* data, int len, DWORD tag) override {
    {
      const std::lock_guard guard(m_lock);
      m_encoded.emplace_back(data, data + len);
    }
    if (loopBack) loopBack->AddDecodeData(data, len, 42);
  }
  void OnDecodedFrame(const BYTE* pcm, int len, DWORD tag) override {
    const std::lock_guard guard(m_lock);
    m_decoded.insert(m_decoded.end(), pcm, pcm + len);
    m_decodedTags.push_back(tag);
  }

  std::size_t encodedCount() const {
    const std::lock_guard guard(m_lock);
    return m_encoded.size();
  }
  std::vector<std::vector<BYTE>> encoded() const {
    const std::lock_guard guard(m_lock);
    return m_encoded;
  }
  std::size_t decodedBytes() const {
    const std::lock_guard guard(m_lock);
    return m_decoded.size();
  }
  std::vector<std::int16_t> decodedSamples() const {
    const std::lock_guard guard(m_lock);
    std::vector<std::int16_t> samples(m_decoded.size() / 2);
    std::memcpy(samples.data(), m_decoded.data(), samples.size() * 2);
    return samples;
  }
  std::vector<DWORD> decodedTags() const {
    const std::lock_guard guard(m_lock);
    return m_decodedTags;
  }

  audio::CSpeexCodec* loopBack = nullptr;

 private:
  mutable std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_encoded;
  std::vector<BYTE> m_decoded;
  std::vector<DWORD> m_decodedTags;
};

// `frames` frames of the sound format from a source of the test sound device.
std::vector<BYTE> soundOf(const std::shared_ptr<port::PcmSource>& source, int frames) {
  std::vector<std::int16_t> samples(std::size_t(frames) * kFrameBytes / 2);
  source->Fill(samples, {8000, 2});
  std::vector<BYTE> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

void addInBlocks(audio::CSpeexCodec& codec, const std::vector<BYTE>& sound, std::size_t block = 1280) {
  for (std::size_t at = 0; at < sound.size(); at += block)
    codec.AddEncodeData(sound.data() + at, int(std::min(block, sound.size() - at)));
}

// Waits until the encoder has taken everything, then stops it: every frame is coded by then.
void finishEncoding(audio::CSpeexCodec& codec) {
  ASSERT_TRUE(runUntil([&] { return codec.EncodeQueueCount() == 0; }, 60000));
  codec.StopEncodeThread();
}

}  // namespace

TEST(SpeexCodec, CapturedBlocksBecomeFramesOf38BytesInOrder) {
  CodecOutputRecorder sink;
  audio::CSpeexCodec codec(&sink, 0);
  const std::vector<BYTE> voice = soundOf(port::ToneSource(440.0, 12000), 4);
  codec.AddEncodeData(voice.data(), int(voice.size()));  // one 1280-byte block
  codec.StartEncodeThread();
  finishEncoding(codec);
  const auto frames = sink.encoded();
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& frame : frames) EXPECT_EQ(frame.size(), 38u);

  // The same frames from a second coder, one by one, come out the same: the order is kept.
  CodecOutputRecorder single;
  audio::CSpeexCodec again(&single, 0);
  again.StartEncodeThread();
  for (int i = 0; i < 4; ++i) {
    again.AddEncodeData(voice.data() + i * kFrameBytes, kFrameBytes);
    ASSERT_TRUE(runUntil([&] { return single.encodedCount() == std::size_t(i + 1); }));
  }
  EXPECT_EQ(single.encoded(), frames);
}

TEST(SpeexCodec, AHundredAndThreeHundredBytesMakeTwoFrames) {
  CodecOutputRecorder sink;
  audio::CSpeexCodec codec(&sink, 0);
  const std::vector<BYTE> voice = soundOf(port::ToneSource(440.0, 12000), 2);
  codec.AddEncodeData(voice.data(), 100);
  codec.AddEncodeData(voice.data() + 100, 300);
  codec.StartEncodeThread();
  finishEncoding(codec);
  EXPECT_EQ(sink.encodedCount(), 2u);  // 100 + 220, then the last 80 and zeros
}

TEST(SpeexCodec, ALongSilenceIsSentFor699FramesUntilVoiceReturns) {
  // Everything is queued before the encoder starts and counted once it has stopped, so each
  // count is final: 700 silent frames, then `voiceFrames` of a tone, then `silenceAfter`.
  const auto sentOf = [](int voiceFrames, int silenceAfter) {
    CodecOutputRecorder sink;
    audio::CSpeexCodec codec(&sink, 0);
    EXPECT_TRUE(codec.GetSilenceSuppress());
    addInBlocks(codec, std::vector<BYTE>(700 * kFrameBytes, 0));
    if (voiceFrames > 0) addInBlocks(codec, soundOf(port::ToneSource(440.0, 12000), voiceFrames));
    addInBlocks(codec, std::vector<BYTE>(std::size_t(silenceAfter) * kFrameBytes, 0));
    codec.StartEncodeThread();
    finishEncoding(codec);
    return sink.encodedCount();
  };
  EXPECT_EQ(sentOf(0, 0), 699u);

  // Voice is sent again once the preprocessor hears it, and the count of silent frames starts
  // over: a hundred silent frames after the same voice, longer than the preprocessor takes to
  // hear the silence again, are all sent.
  const std::size_t withVoice = sentOf(50, 0);
  ASSERT_GT(withVoice, 699u);
  EXPECT_EQ(sentOf(50, 100), withVoice + 100);

  // Without suppression, silence is always sent.
  CodecOutputRecorder all;
  audio::CSpeexCodec plain(&all, 0);
  plain.SetSilenceSuppress(false);
  addInBlocks(plain, std::vector<BYTE>(720 * kFrameBytes, 0));
  plain.StartEncodeThread();
  finishEncoding(plain);
  EXPECT_EQ(all.encodedCount(), 720u);
}

TEST(SpeexCodec, A440HzToneKeepsItsFrequencyThroughTheCodec) {
  CodecOutputRecorder sink;
  audio::CSpeexCodec codec(&sink, 7);
  sink.loopBack = &codec;
  constexpr int kFrames = 100;  // one second
  addInBlocks(codec, soundOf(port::ToneSource(440.0, 8000), kFrames));
  codec.StartDecodeThread();
  codec.StartEncodeThread();
  ASSERT_TRUE(runUntil([&] { return sink.decodedBytes() == std::size_t(kFrames) * kFrameBytes; }, 60000));
  codec.StopEncodeThread();
  codec.StopDecodeThread();

  EXPECT_EQ(sink.decodedTags(), std::vector<DWORD>(kFrames, 42));
  // The second half, once the preprocessor has settled: 440 Hz stands out, its neighbours do not.
  std::vector<std::int16_t> decoded = sink.decodedSamples();
  decoded.erase(decoded.begin(), decoded.begin() + std::ptrdiff_t(decoded.size() / 2));
  const double at440 = strengthAt(decoded, 440.0);
  EXPECT_GT(at440, 0.25);
  for (double other : {300.0, 350.0, 530.0, 600.0, 880.0}) EXPECT_LT(strengthAt(decoded, other), at440 / 10) << other;
}

TEST(SpeexCodec, DecodedValuesSaturateInsteadOfWrapping) {
  const float values[] = {40000.7f, -40000.2f, 32767.9f, -32768.5f, 1.9f, -1.9f, 0.0f};
  std::int16_t pcm[std::size(values)] = {};
  audio::FloatsToPcm(values, int(std::size(values)), pcm);
  EXPECT_EQ(std::vector<std::int16_t>(std::begin(pcm), std::end(pcm)),
            (std::vector<std::int16_t>{32767, -32768, 32767, -32768, 1, -1, 0}));
}
