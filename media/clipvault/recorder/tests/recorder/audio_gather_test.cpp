/*
 * Checks how AudioGather collects pushed sound in a 32000-byte buffer and when it hands that
 * buffer over. Push feeds it numbered blocks and copies what comes back, so a test can compare
 * output with input byte for byte. Sound is taken only between Allocate and Free, and Fill tells
 * how much still waits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recorder/audio_gather.h"

namespace clipvault {
namespace {

// Blocks of `length` bytes, each filled with its own number, and what was handed over.
struct Pushes {
  std::vector<BYTE> pushed;
  std::vector<std::vector<BYTE>> handed;
};

Pushes Push(AudioGather& gather, const std::vector<std::size_t>& lengths) {
  Pushes run;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    // The numbers reach 73 at most here, so none repeats as a BYTE and a lost or swapped block
    // shows.
    const std::vector<BYTE> block(lengths[i], BYTE(i + 1));
    run.pushed.insert(run.pushed.end(), block.begin(), block.end());
    gather.Add(block.data(), block.size(),
               [&](const BYTE* bytes, std::size_t length) { run.handed.emplace_back(bytes, bytes + length); });
  }
  return run;
}

TEST(AudioGather, BlocksThatDivideTheBufferAreHandedOverOneShortOfIt) {
  for (const std::size_t length : {1280u, 3200u, 8000u, 16000u}) {
    SCOPED_TRACE(length);
    AudioGather gather;
    gather.Allocate();
    // A buffer holds one block less than would make 32000 bytes.
    const std::size_t held = 32000 / length - 1;
    // The extra block forces the third buffer out: at 1280 bytes a buffer holds 24 blocks (30720
    // bytes), and blocks 25, 49 and 73 each trigger a hand-over.
    const Pushes run = Push(gather, std::vector<std::size_t>(held * 3 + 1, length));
    ASSERT_EQ(run.handed.size(), 3u);
    std::vector<BYTE> handed;
    for (const auto& buffer : run.handed) {
      EXPECT_EQ(buffer.size(), 32000 - length);
      handed.insert(handed.end(), buffer.begin(), buffer.end());
    }
    // In order, nothing lost: the block that would have completed a buffer starts the next.
    EXPECT_TRUE(std::equal(handed.begin(), handed.end(), run.pushed.begin()));
    EXPECT_EQ(gather.Fill(), length);
  }
}

TEST(AudioGather, ABlockLongerThanTheBufferIsTakenInPiecesAndNothingIsLost) {
  AudioGather gather;
  gather.Allocate();
  // The 1280 bytes held go out first, then 70000 splits into 32000, 32000 and a rest of 6000,
  // which the last block joins.
  const Pushes run = Push(gather, {1280, 70000, 1280});
  std::vector<std::size_t> sizes;
  std::vector<BYTE> handed;
  for (const auto& buffer : run.handed) {
    sizes.push_back(buffer.size());
    handed.insert(handed.end(), buffer.begin(), buffer.end());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1280, 32000, 32000}));
  EXPECT_TRUE(std::equal(handed.begin(), handed.end(), run.pushed.begin()));
  EXPECT_EQ(gather.Fill(), 6000u + 1280u);
}

TEST(AudioGather, NothingIsTakenWithoutABuffer) {
  AudioGather gather;
  EXPECT_TRUE(Push(gather, {32000, 32000}).handed.empty());
  gather.Allocate();
  Push(gather, {1280});
  // The 1280 bytes still waiting are dropped, not kept for a later Allocate.
  gather.Free();
  EXPECT_EQ(gather.Fill(), 0u);
  EXPECT_TRUE(Push(gather, {32000, 32000}).handed.empty());
}

}  // namespace
}  // namespace clipvault
