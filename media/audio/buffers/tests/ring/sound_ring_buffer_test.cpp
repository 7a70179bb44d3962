/*
 * Checks the ring at capacity 10 through a wrapped write, a write cut short by lack of space, and
 * the ways to empty it. The source bytes count up from 1, so each value read back shows which
 * write it came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "ring/sound_ring_buffer.h"

namespace audio {
namespace {

const BYTE kBytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(SoundRingBuffer, AWriteTakesOnlyWhatFitsAndAReadGivesTheOldestFirst) {
  CSoundRingBuffer ring(10);
  std::array<BYTE, 20> out{};
  ASSERT_EQ(ring.Write(kBytes, 6), 6u);
  ASSERT_EQ(ring.Read(out.data(), 3), 3u);  // positions now at 3 and 6: the next write wraps
  ASSERT_EQ(ring.Write(kBytes + 6, 6), 6u);
  EXPECT_EQ(ring.Count(), 9u);
  // 3 bytes left from the first write and 6 from the second leave room for one.
  EXPECT_EQ(ring.Write(kBytes, 8), 1u);
  EXPECT_TRUE(ring.IsFull());
  EXPECT_EQ(ring.Count(), 10u);
  EXPECT_EQ(ring.FreeSpace(), 0u);

  EXPECT_EQ(ring.Read(out.data(), 20), 10u);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_FALSE(ring.IsFull());
  const std::array<BYTE, 10> expected{4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
  EXPECT_EQ(ring.Read(out.data(), 5), 0u);
}

TEST(SoundRingBuffer, SkipAndClearEmptyIt) {
  CSoundRingBuffer ring(10);
  std::array<BYTE, 4> out{};
  ring.Write(kBytes, 7);
  EXPECT_EQ(ring.Skip(3), 3u);
  ASSERT_EQ(ring.Read(out.data(), 1), 1u);
  EXPECT_EQ(out[0], 4);
  // Of 7 bytes, 3 were skipped and 1 read, so asking for 50 drops 3.
  EXPECT_EQ(ring.Skip(50), 3u);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.Count(), 0u);

  ring.Write(kBytes, 10);
  ring.Clear();
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.FreeSpace(), 10u);
  ASSERT_EQ(ring.Write(kBytes + 4, 2), 2u);
  ASSERT_EQ(ring.Read(out.data(), 4), 2u);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);
}

}  // namespace
}  // namespace audio
