// The chunk bit set shared by the UDP sender, its sliding window and the writer, the run end
// of an acknowledgement, and the order of received controls.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include "chunk_bitmap.h"
#include "control_order.h"
#include "file_packets.h"

using namespace peerway;

namespace {

// Each Set is checked, so an index past the count in a test's list fails with its number instead
// of going missing.
CChunkBitmap bitmapWith(DWORD count, std::initializer_list<DWORD> set) {
  CChunkBitmap bitmap(count);
  for (const DWORD index : set) EXPECT_TRUE(bitmap.Set(index)) << index;
  return bitmap;
}

// The optional keeps "none found" apart from a found index 0; the two helpers below do the same.
std::optional<DWORD> firstClear(const CChunkBitmap& bitmap) {
  DWORD index = 0;
  return bitmap.FirstClear(&index) ? std::optional(index) : std::nullopt;
}
std::optional<DWORD> nextClear(const CChunkBitmap& bitmap, DWORD after) {
  DWORD index = 0;
  return bitmap.NextClear(after, &index) ? std::optional(index) : std::nullopt;
}
std::optional<DWORD> gap(const CChunkBitmap& bitmap, DWORD high, DWORD low) {
  DWORD start = 0;
  return bitmap.GapBelow(high, low, &start) ? std::optional(start) : std::nullopt;
}

TEST(ChunkBitmap, SetCountsEachBitOnceAndRefusesIndexesPastTheCount) {
  CChunkBitmap bitmap(10);
  EXPECT_TRUE(bitmap.Set(3));
  // True means that the index is valid, not that the bit is new: after 3, 3 and 9 the count is 2.
  EXPECT_TRUE(bitmap.Set(3));
  EXPECT_TRUE(bitmap.Set(9));
  EXPECT_FALSE(bitmap.Set(10));
  EXPECT_EQ(bitmap.SetCount(), 2u);
  EXPECT_TRUE(bitmap.Test(3));
  EXPECT_FALSE(bitmap.Test(4));
  EXPECT_FALSE(bitmap.Test(10));
  EXPECT_FALSE(bitmap.AllSet());

  // This adds 2 and 4 to 8, making 8 bits set; the next call finds 9 set and skips 10 to 12, and
  // the last adds 0 and 1.
  bitmap.SetRange(8, 2);  // either order; past the count is skipped
  bitmap.SetRange(12, 9);
  bitmap.SetRange(0, 1);
  EXPECT_EQ(bitmap.SetCount(), 10u);
  EXPECT_TRUE(bitmap.AllSet());
  EXPECT_EQ(firstClear(bitmap), std::nullopt);
}

TEST(ChunkBitmap, ClearBitSearches) {
  // Only 9 and 18 are clear.
  const CChunkBitmap bitmap = bitmapWith(20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19});
  EXPECT_EQ(firstClear(bitmap), 9u);
  EXPECT_EQ(nextClear(bitmap, 9), 18u);  // strictly after
  EXPECT_EQ(nextClear(bitmap, 0), 9u);
  EXPECT_EQ(nextClear(bitmap, 18), std::nullopt);
  EXPECT_EQ(nextClear(bitmap, 25), std::nullopt);

  // With no chunks nothing is missing, so an empty bitmap counts as complete.
  const CChunkBitmap empty(0);
  EXPECT_TRUE(empty.AllSet());
  EXPECT_EQ(firstClear(empty), std::nullopt);
  EXPECT_EQ(nextClear(empty, 0), std::nullopt);

  // 17 is no multiple of 8, so a search that read on past bit 16 to the end of a storage byte
  // could report a chunk that does not exist.
  CChunkBitmap full(17);
  full.SetRange(0, 16);
  EXPECT_EQ(nextClear(full, 0), std::nullopt);
}

TEST(ChunkBitmap, RangeSetStopsAtAClearBitOrTheCount) {
  // The bounds may come in either order. 1 to 3 fails on the clear bit 1, and 5 to 8 fails because
  // 8 is past the count although 5 to 7 are set.
  const CChunkBitmap bitmap = bitmapWith(8, {2, 3, 4, 5, 6, 7});
  EXPECT_TRUE(bitmap.RangeSet(2, 7));
  EXPECT_TRUE(bitmap.RangeSet(7, 4));
  EXPECT_FALSE(bitmap.RangeSet(1, 3));
  EXPECT_FALSE(bitmap.RangeSet(5, 8));
}

// The window asks this with high = index - 1 and low = index - 6. A gap counts only if it reaches
// up to high, and the result is its lowest chunk, cut off at low.
TEST(ChunkBitmap, GapSearchBelowAnAcknowledgement) {
  // Chunk 10 acknowledged: is there a gap directly below it within 9 down to 4?
  struct Case {
    const char* what;
    std::initializer_list<DWORD> set;
    DWORD high, low;
    std::optional<DWORD> start;
  };
  const Case cases[] = {
      {"7 to 9 missing, 6 present", {4, 5, 6, 10}, 9, 4, 7u},
      {"9 present: no gap", {9, 10}, 9, 4, std::nullopt},
      {"whole range clear", {10}, 9, 4, 4u},
      {"only 9 missing", {4, 5, 6, 7, 8, 10}, 9, 4, 9u},
      {"a bit below the range is not looked at", {3, 10}, 9, 4, 4u},
      {"high at the count", {}, 12, 4, std::nullopt},
      {"low not below high", {}, 5, 5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gap(bitmapWith(12, c.set), c.high, c.low), c.start) << c.what;
}

// The run end before chunk n is n - 1, given only when n - 5 to n - 1 are all set: for 9 that is 4
// to 8, while for 8 the missing 3 breaks the run.
TEST(ChunkBitmap, RunEndNeedsTheFiveChunksBefore) {
  const CChunkBitmap bitmap = bitmapWith(20, {0, 1, 2, 4, 5, 6, 7, 8});
  EXPECT_EQ(RunEndBefore(bitmap, 3), kNoRunEnd);  // 0 to 2 present, but 3 is not above 4
  EXPECT_EQ(RunEndBefore(bitmap, 8), kNoRunEnd);  // 3 missing
  EXPECT_EQ(RunEndBefore(bitmap, 9), 8u);
  EXPECT_EQ(RunEndBefore(bitmapWith(20, {0, 1, 2, 3, 4}), 5), 4u);
  EXPECT_EQ(RunEndBefore(bitmapWith(20, {0, 1, 2, 3}), 4), kNoRunEnd);
}

// A sequence not above the last one is late for 60 seconds, the sixtieth included, and accepted
// from 61 on. The exception is a wrap: a very low number right after a very high one is new, as 2
// after 65533, and the last two rows fix how near the limit both must be.
TEST(ControlOrder, LateControlsByTheirSequenceAndAge) {
  struct Case {
    const char* what;
    int lastSeq;  // -1: none applied
    UINT64 lastAt;
    WORD seq;
    UINT64 now;
    bool late;
  };
  const Case cases[] = {
      {"first control", -1, 0, 0, 0, false},
      {"7 after 9, 10 s later", 9, 1000, 7, 1010, true},
      {"7 after 9, 60 s later", 9, 1000, 7, 1060, true},
      {"7 after 9, 61 s later", 9, 1000, 7, 1061, false},
      {"the same again", 3, 1000, 3, 1000, true},
      {"newer", 9, 1000, 10, 1000, false},
      {"wrapped around", 65533, 1000, 2, 1001, false},
      {"not a wrap: 5 is too high", 65533, 1000, 5, 1001, true},
      {"not a wrap: 65530 is too low", 65530, 1000, 2, 1001, true},
  };
  for (const auto& c : cases) {
    CReceivedControlOrder order;
    // For -1 nothing is applied, and LastSeq() must then report -1 itself.
    if (c.lastSeq >= 0) order.Applied(WORD(c.lastSeq), c.lastAt);
    EXPECT_EQ(order.LastSeq(), c.lastSeq) << c.what;
    EXPECT_EQ(order.IsLate(c.seq, c.now), c.late) << c.what;
  }
}

}  // namespace
