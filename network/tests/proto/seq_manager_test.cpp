/*
 * Checks the two managers that number outgoing packets per key and recognise incoming numbers seen
 * before. The receive checks mostly pass the tick count themselves, so minutes go by without
 * waiting; 0 means the number is new and 1 that it is a repeat. A number reported as new is
 * remembered by that same call, so the order of the calls matters in each test.
 */
#include <gtest/gtest.h>

#include "network/seq_manager.h"

namespace {

constexpr DWORD kStart = 1'000'000;

TEST(SeqManager, SequencesStartRandomThenCountPerKey) {
  CCsSeqManager cs;
  const WORD first = cs.GetNextSendSeq(3);
  // The start lies in the lower half of the 16-bit range, so the few steps of this test cannot
  // wrap.
  EXPECT_LE(first, 32767);
  EXPECT_EQ(cs.GetNextSendSeq(3), WORD(first + 1));
  EXPECT_EQ(cs.GetNextSendSeq(3), WORD(first + 2));
  const WORD other = cs.GetNextSendSeq(4);
  EXPECT_LE(other, 32767);
  EXPECT_EQ(cs.GetNextSendSeq(3), WORD(first + 3));
  EXPECT_EQ(cs.GetNextSendSeq(4), WORD(other + 1));

  // Here the first argument tells the keys apart while the second stays 1. The random starts a and
  // b may be equal, so they are not compared with each other.
  CCcSeqManager cc;
  const WORD a = cc.GetNextSendSeq(100, 1);
  const WORD b = cc.GetNextSendSeq(200, 1);
  EXPECT_EQ(cc.GetNextSendSeq(100, 1), WORD(a + 1));
  EXPECT_EQ(cc.GetNextSendSeq(200, 1), WORD(b + 1));
}

TEST(SeqManager, SequenceWrapsAfter65535) {
  CCsSeqManager cs;
  // From a start of at most 32767, at least 32768 further calls are needed to reach 65535.
  WORD seq = cs.GetNextSendSeq(1);
  while (seq != 65535) seq = cs.GetNextSendSeq(1);
  EXPECT_EQ(cs.GetNextSendSeq(1), 0);
  EXPECT_EQ(cs.GetNextSendSeq(1), 1);
}

TEST(SeqManager, RepeatsWithinTheWindowAreDropped) {
  CCsSeqManager cs;
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(7, 1, 10, kStart), 0);
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(7, 1, 10, kStart + 3000), 1);
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(7, 1, 10, kStart + 3500), 1);
  // Command, sub command and sequence all belong to the key.
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(7, 2, 10, kStart + 4000), 0);
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(8, 1, 10, kStart + 4000), 0);
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(7, 1, 11, kStart + 4000), 0);
  // The two-argument form is sub command 0.
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(9, 0, 5, kStart + 4000), 0);
  // A fresh manager, because these forms take no tick count and should not mix with entries made
  // at kStart.
  CCsSeqManager real;
  EXPECT_EQ(real.IsCmdSeqRecved(9, 5), 0);
  EXPECT_EQ(real.IsCmdSeqRecved(9, 0, 5), 1);
}

TEST(SeqManager, WindowLengthsDiffer) {
  struct Case {
    DWORD delayMs;
    int csRepeat;  // 30-second window
    int ccRepeat;  // 60-second window
  };
  const Case cases[] = {
      {29'000, 1, 1}, {29'999, 1, 1}, {30'000, 0, 1}, {59'000, 0, 1}, {59'999, 0, 1}, {60'000, 0, 0}, {600'000, 0, 0},
  };
  for (const Case& c : cases) {
    // New managers for each case: a check that answers 0 records the number again and would shift
    // the next case's window.
    CCsSeqManager cs;
    CCcSeqManager cc;
    ASSERT_EQ(cs.IsCmdSeqRecvedAt(1, 2, 3, kStart), 0);
    ASSERT_EQ(cc.IsCmdSeqRecvedAt(9, 2, 3, kStart), 0);
    EXPECT_EQ(cs.IsCmdSeqRecvedAt(1, 2, 3, kStart + c.delayMs), c.csRepeat) << c.delayMs;
    EXPECT_EQ(cc.IsCmdSeqRecvedAt(9, 2, 3, kStart + c.delayMs), c.ccRepeat) << c.delayMs;
  }
}

TEST(SeqManager, FrequentRealignmentKeepsAKeyLonger) {
  CCcSeqManager cc;
  ASSERT_EQ(cc.IsCmdSeqRecvedAt(1, 1, 1, kStart), 0);
  // Another key every 1.5 s: each realignment drops half a second, so the first key is
  // still known 60 s later.
  for (DWORD t = 1500; t < 60'000; t += 1500) ASSERT_EQ(cc.IsCmdSeqRecvedAt(2, 1, WORD(t / 1500), kStart + t), 0);
  // Forty steps of 1.5 s count as 1 s each, so the first key's age is about 40 s here, below the
  // 60-second window.
  EXPECT_EQ(cc.IsCmdSeqRecvedAt(1, 1, 1, kStart + 60'000), 1);
}

TEST(SeqManager, TickCountWrapIsHarmless) {
  CCsSeqManager cs;
  // Adding 5000 wraps the tick count to 3999, yet the unsigned difference is still 5000 ms.
  const DWORD nearWrap = 0xFFFFFFFFu - 1000;
  ASSERT_EQ(cs.IsCmdSeqRecvedAt(1, 1, 1, nearWrap), 0);
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(1, 1, 1, nearWrap + 5000), 1);  // wrapped past zero
  EXPECT_EQ(cs.IsCmdSeqRecvedAt(1, 1, 1, nearWrap + 31'000), 0);
}

TEST(SeqManager, CopyContinuesIndependently) {
  CCcSeqManager source;
  const WORD seq = source.GetNextSendSeq(5, 1);
  ASSERT_EQ(source.IsCmdSeqRecvedAt(5, 1, 100, kStart), 0);
  CCcSeqManager copy(source);
  EXPECT_EQ(copy.GetNextSendSeq(5, 1), WORD(seq + 1));
  EXPECT_EQ(source.GetNextSendSeq(5, 1), WORD(seq + 1));
  EXPECT_EQ(copy.IsCmdSeqRecvedAt(5, 1, 100, kStart + 1000), 1);
  EXPECT_EQ(copy.IsCmdSeqRecvedAt(5, 1, 101, kStart + 1000), 0);
  // The copy has just recorded 101, but the source still calls it new: the two share no state.
  EXPECT_EQ(source.IsCmdSeqRecvedAt(5, 1, 101, kStart + 1000), 0);
  CCcSeqManager assigned;
  assigned = source;
  EXPECT_EQ(assigned.IsCmdSeqRecvedAt(5, 1, 100, kStart + 2000), 1);
}

}  // namespace
