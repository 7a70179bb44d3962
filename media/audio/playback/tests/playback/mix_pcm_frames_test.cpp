#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mix/mix_pcm_frames.h"

namespace {

struct MixCase {
  const char* name;
  std::vector<std::vector<std::int16_t>> buffers;
  float gainBefore;
  std::vector<std::int16_t> mixed;  // the whole output
  float gainAfter;
};

// Mixes the buffers as the mixer hands them (bytes and byte lengths).
std::vector<std::int16_t> mix(const std::vector<std::vector<std::int16_t>>& buffers, float& gain) {
  std::vector<std::vector<BYTE>> bytes;
  std::vector<const BYTE*> pointers;
  std::vector<int> lengths;
  std::size_t longest = 0;
  for (const auto& buffer : buffers) {
    bytes.emplace_back(buffer.size() * 2);
    std::memcpy(bytes.back().data(), buffer.data(), bytes.back().size());
    lengths.push_back(int(bytes.back().size()));
    longest = std::max(longest, buffer.size());
  }
  for (const auto& b : bytes) pointers.push_back(b.data());
  std::vector<std::int16_t> out(longest + 1, 12345);  // one past the end must stay untouched
  const int samples = audio::MixPcmFrames(pointers.data(), out.data(), int(buffers.size()), lengths.data(), gain);
  EXPECT_EQ(samples, int(longest));
  EXPECT_EQ(out.back(), 12345);
  out.pop_back();
  return out;
}

}  // namespace

TEST(MixPcmFrames, SumsSaturatesAndLetsTheGainRecover) {
  // After a clip the gain is the sixteenth that keeps the sum inside, then creeps back by 1/32
  // of its distance to 1 after every sample, the clipped one included.
  constexpr float kClipped = 13.0f / 16 + (3.0f / 16) / 32;  // 40000 needs 13/16
  const MixCase cases[] = {
      {"shorter buffer adds only where it has samples",
       {{100, -200, 300}, {1, 2, 3, 4, 5}},
       1.0f,
       {101, -198, 303, 4, 5},
       1.0f},
      {"a sum inside the range passes unchanged", {{32766, -32767}, {0, 0}}, 1.0f, {32766, -32767}, 1.0f},
      {"a sum above the range clips and lowers the gain",
       {{20000, 10000}, {20000, 0}},
       1.0f,
       {32767, std::int16_t(10000 * kClipped)},
       kClipped + (1 - kClipped) / 32},
      {"a sum below the range clips the same way",
       {{-20000, -10000}, {-20000, 0}},
       1.0f,
       {-32768, std::int16_t(-10000 * kClipped)},
       kClipped + (1 - kClipped) / 32},
      {"a sum of exactly the highest value counts as a clip", {{32000}, {767}}, 1.0f, {32767}, 15.0f / 16 + 1.0f / 512},
      {"a lowered gain scales, truncating toward zero, and recovers",
       {{1000, -3, 1000}, {0, 0, 0}},
       0.5f,
       {500, -1, 530},
       0.0f},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    float gain = c.gainBefore;
    const std::vector<std::int16_t> mixed = mix(c.buffers, gain);
    ASSERT_EQ(mixed.size(), c.mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) EXPECT_NEAR(mixed[i], c.mixed[i], 1) << "sample " << i;
    if (c.gainAfter > 0) {
      EXPECT_FLOAT_EQ(gain, c.gainAfter);
    }
  }
}

TEST(MixPcmFrames, ARepeatedClipKeepsTheOutputInRange) {
  float gain = 1.0f;
  const std::vector<std::int16_t> loud(320, 30000);
  const std::vector<std::int16_t> mixed = mix({loud, loud, loud}, gain);
  for (std::int16_t sample : mixed) EXPECT_GE(sample, 20000);
  EXPECT_LT(gain, 1.0f);
  // Silence afterwards lets the gain come back toward 1.
  const float lowered = gain;
  mix({std::vector<std::int16_t>(320, 0)}, gain);
  EXPECT_GT(gain, lowered);
  EXPECT_NEAR(gain, 1.0f, 1e-3f);
}
