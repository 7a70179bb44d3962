/*
 * Checks both ways of emptying the queue. Blocks of counting bytes go in and 320-byte frames come
 * out, to be compared with the same sound joined end to end, so a lost or repeated byte shows as a
 * mismatch. The second test covers tags and refused input.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "speex/chunk_queue.h"

namespace {

std::vector<BYTE> counting(std::size_t size, BYTE first) {
  std::vector<BYTE> bytes(size);
  // The values wrap from 255 to 0.
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

}  // namespace

// How captured blocks of any size become 320-byte frames, in order and without loss.
TEST(ChunkQueue, FramesGatherFromTheFrontAndSplitTheCrossingChunk) {
  struct Case {
    const char* name;
    std::vector<std::size_t> blocks;
    std::vector<std::size_t> frameFill;  // bytes of real sound in each frame taken, the rest zero
  };
  const Case cases[] = {
      {"a 1280-byte block gives four frames", {1280}, {320, 320, 320, 320}},
      {"100 then 300 bytes: the second is split, its last 80 start the next", {100, 300}, {320, 80}},
      {"a lone 100-byte block is padded with zeros", {100}, {100}},
      {"exactly one frame", {320}, {320}},
      {"small blocks gather whole", {64, 64, 64, 64, 64, 64}, {320, 64}},
  };
  for (const Case& c : cases) {
    audio::ChunkQueue queue;
    std::vector<BYTE> sound;
    for (std::size_t size : c.blocks) {
      // Each block goes on counting where the sound so far ends, cut to a byte: after 100 bytes
      // the next starts at 100, after 320 at 64.
      const std::vector<BYTE> block = counting(size, BYTE(sound.size()));
      queue.Append(block.data(), int(block.size()), 0);
      sound.insert(sound.end(), block.begin(), block.end());
    }
    std::size_t offset = 0;
    for (std::size_t fill : c.frameFill) {
      const auto frame = queue.TakeFrame(320);
      ASSERT_TRUE(frame) << c.name;
      ASSERT_EQ(frame->size(), 320u) << c.name;
      // For blocks of 100 and 300, the second frame expects sound bytes 320 to 399 and then 240
      // zeros.
      std::vector<BYTE> expected(sound.begin() + std::ptrdiff_t(offset), sound.begin() + std::ptrdiff_t(offset + fill));
      expected.resize(320, 0);
      EXPECT_EQ(*frame, expected) << c.name;
      offset += fill;
    }
    // A drained queue must give no frame at all, rather than one of zeros.
    EXPECT_FALSE(queue.TakeFrame(320)) << c.name;
  }
}

TEST(ChunkQueue, KeepsTagsAndIgnoresEmptyChunks) {
  audio::ChunkQueue queue;
  const BYTE frame[] = {1, 2, 3};
  queue.Append(frame, 0, 7);
  queue.Append(nullptr, 3, 7);
  EXPECT_EQ(queue.Count(), 0u);
  queue.Append(frame, 3, 10001);
  queue.Append(frame, 2, 10002);
  EXPECT_EQ(queue.TakeFirst()->tag, 10001u);
  const auto second = queue.TakeFirst();
  EXPECT_EQ(second->tag, 10002u);
  EXPECT_EQ(second->bytes, (std::vector<BYTE>{1, 2}));
  EXPECT_FALSE(queue.TakeFirst());
}
