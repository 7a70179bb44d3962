/*
 * Drives the echo stage from a single thread with synthetic tones. Played sound is added before
 * the captured block it should be removed from, because a captured frame is paired with the oldest
 * played frame already queued. The recording sink keeps the length of each call as well as the
 * bytes, which tells blocks passed whole from sound cut into frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "port/sound_recorder.h"
#include "speex/echo_cancel.h"
#include "speex/sound_input_sink.h"

namespace {

class NearEndRecorder final : public audio::ISoundInPutSink {
 public:
  void OnSoundInPutData(const BYTE* pcm, int len) override {
    sizes.push_back(len);
    bytes.insert(bytes.end(), pcm, pcm + len);
  }
  std::vector<int> sizes;
  std::vector<BYTE> bytes;
};

std::vector<BYTE> toneBytes(const std::shared_ptr<port::PcmSource>& source, std::size_t bytes) {
  std::vector<std::int16_t> samples(bytes / 2);
  // The samples of both channels are counted together, so 1280 bytes are 640 values, or 40 ms of
  // sound at 8000 Hz.
  source->Fill(samples, {8000, 2});
  std::vector<BYTE> out(bytes);
  std::memcpy(out.data(), samples.data(), bytes);
  return out;
}

double rms(const BYTE* bytes, std::size_t size) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::int16_t v;
    // Copying the two bytes avoids reading a 16-bit value through a byte pointer that may not be
    // aligned for it.
    std::memcpy(&v, bytes + i, 2);
    sum += double(v) * v;
  }
  const std::size_t samples = size / 2;
  return std::sqrt(sum / double(samples));
}

}  // namespace

TEST(EchoCancel, CapturedBlocksPassUnchangedUnlessBothSidesAreOpen) {
  audio::CEchoCancel echo;
  echo.SetEnabled(true);
  echo.SetCaptureRunning(true);  // playback closed
  const std::vector<BYTE> block = toneBytes(port::ToneSource(440.0, 9000), 1280);
  NearEndRecorder sink;
  echo.AddNearEnd(block.data(), 1280, sink);
  echo.AddNearEnd(block.data(), 700, sink);
  EXPECT_EQ(sink.sizes, (std::vector<int>{1280, 700}));
  EXPECT_EQ(std::vector<BYTE>(sink.bytes.begin(), sink.bytes.begin() + 1280), block);

  // Open, with nothing played yet: frames of 320 bytes, unchanged; the rest waits.
  echo.SetPlaybackRunning(true);
  NearEndRecorder framed;
  echo.AddNearEnd(block.data(), 700, framed);
  // 700 bytes hold two frames of 320, and 60 bytes stay behind.
  EXPECT_EQ(framed.sizes, (std::vector<int>{320, 320}));
  EXPECT_EQ(framed.bytes, std::vector<BYTE>(block.begin(), block.begin() + 640));
  // The 60 bytes kept and these 260 make exactly the third frame.
  echo.AddNearEnd(block.data() + 700, 260, framed);
  EXPECT_EQ(framed.sizes.size(), 3u);
  EXPECT_EQ(framed.bytes, std::vector<BYTE>(block.begin(), block.begin() + 960));
}

TEST(EchoCancel, SoundPlayedIsTakenOutOfWhatIsCaptured) {
  audio::CEchoCancel echo;
  echo.SetEnabled(true);
  echo.SetCaptureRunning(true);
  echo.SetPlaybackRunning(true);
  const auto far = port::ToneSource(440.0, 9000);
  const auto near = port::ToneSource(440.0, 4500);  // the same sound, quieter, as the room echoes it
  NearEndRecorder sink;
  for (int i = 0; i < 300; ++i) {  // 12 s in blocks of 40 ms
    const std::vector<BYTE> played = toneBytes(far, 1280);
    echo.AddFarEnd(played.data(), 1280);
    const std::vector<BYTE> captured = toneBytes(near, 1280);
    echo.AddNearEnd(captured.data(), 1280, sink);
  }
  // Each 1280-byte block is four whole frames, so none of the sound is still waiting in the stage.
  ASSERT_EQ(sink.bytes.size(), 300u * 1280u);
  // A sine's RMS is its amplitude over the square root of two, here about 3182; the limit below is
  // a quarter of that, about 795.
  const double captured = 4500 / std::sqrt(2.0);
  // At 32000 bytes a second this is the final second, which leaves the adaptive filter the first
  // eleven to learn the echo.
  const double lastSecond = rms(sink.bytes.data() + sink.bytes.size() - 32000, 32000);
  EXPECT_LT(lastSecond, captured / 4);
}

TEST(EchoCancel, PlayedSoundIsForgottenWhileCaptureIsClosed) {
  audio::CEchoCancel echo;
  echo.SetEnabled(true);
  echo.SetPlaybackRunning(true);
  const std::vector<BYTE> played = toneBytes(port::ToneSource(440.0, 9000), 1280);
  echo.AddFarEnd(played.data(), 1280);  // capture closed: not kept

  echo.SetCaptureRunning(true);
  const std::vector<BYTE> captured = toneBytes(port::ToneSource(440.0, 4500), 1280);
  NearEndRecorder sink;
  echo.AddNearEnd(captured.data(), 1280, sink);
  // Had the played block been kept, its four frames would have been paired with these four and the
  // output would have gone through the canceller.
  EXPECT_EQ(sink.bytes, captured);  // no far end to cancel: unchanged
}
