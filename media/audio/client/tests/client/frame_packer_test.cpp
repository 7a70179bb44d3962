/*
 * Checks the packer by itself, on one thread: how many frames a pass takes and leaves, what ends a
 * pass early, and that the chunks joined together give back the exact records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/frame_packer.h"
#include "records/voice_record.h"

namespace audio {
namespace {

// Queues equal frames; the default of 38 bytes is the length that the size sum in the table test
// relies on.
void QueueFrames(CFramePacker& packer, int count, int length = 38) {
  const QByteArray frame(length, 'v');
  for (int i = 0; i < count; ++i) packer.Queue(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(length));
}

// Frames queued before each pass, and what each pass packs and leaves waiting.
struct Pass {
  int queued;
  int packed;
  std::size_t waiting;
};

struct PackingCase {
  const char* name;
  std::vector<Pass> passes;
};

// The passes of a case share one packer, so the carry-over passes from row to row. In the fourth
// case an idle pass leaves 25, the next packs 50 of 58, and the third is back to 25 of 8 + 20 =
// 28, leaving 3.
TEST(FramePackerTest, PacksTwentyFivePlusTheCarryOverAndDropsMoreThanEightLeft) {
  const PackingCase cases[] = {
      {"a full pass leaves eight waiting", {{33, 25, 8}}},
      {"nine left after a full pass are all dropped", {{34, 25, 0}}},
      {"a short pass carries its unused quota to the next", {{5, 5, 0}, {40, 40, 0}}},
      {"the carry-over lasts one pass only", {{0, 0, 0}, {58, 50, 8}, {20, 25, 3}}},
      {"a full pass carries nothing", {{25, 25, 0}, {30, 25, 5}}},
  };
  for (const PackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFramePacker packer;
    DWORD framed = 0;
    for (const Pass& pass : c.passes) {
      QueueFrames(packer, pass.queued);
      EXPECT_EQ(packer.Pack(), pass.packed);
      EXPECT_EQ(packer.Waiting(), pass.waiting);
      // Nothing is taken out of the ring here, so its level must grow by each pass's records,
      // every one a frame plus its overhead.
      framed += DWORD(pass.packed) * (38 + kRecordOverhead);
      EXPECT_EQ(packer.Framed(), framed);
    }
  }
}

TEST(FramePackerTest, AnEmptyFrameEndsThePassAndAFullRingKeepsTheFrame) {
  CFramePacker packer;
  QueueFrames(packer, 1);
  packer.Queue(nullptr, 0);
  QueueFrames(packer, 1);
  // The empty frame is used up but not counted; the frame behind it is still waiting.
  EXPECT_EQ(packer.Pack(), 1);
  EXPECT_EQ(packer.Waiting(), 1u);

  // Room for two records and 10 bytes more, so the third record does not fit until TakeChunk has
  // made space.
  CFramePacker small(2 * (40 + kRecordOverhead) + 10);
  QueueFrames(small, 3, 40);
  EXPECT_EQ(small.Pack(), 2);
  EXPECT_EQ(small.Waiting(), 1u);
  (void)small.TakeChunk();
  EXPECT_EQ(small.Pack(), 1);
}

TEST(FramePackerTest, ChunksCarryTheRecordsInOrderAtMost2048BytesEach) {
  CFramePacker packer;
  QByteArray frames[3] = {QByteArray(1000, 'a'), QByteArray(1000, 'b'), QByteArray(1000, 'c')};
  for (const QByteArray& frame : frames) packer.Queue(reinterpret_cast<const BYTE*>(frame.constData()), 1000);
  ASSERT_EQ(packer.Pack(), 3);

  QByteArray stream;
  // The three records exceed 3,000 bytes, so at least two chunks are needed and a record may be
  // split between them. An empty chunk ends the loop.
  for (QByteArray chunk = packer.TakeChunk(); !chunk.isEmpty(); chunk = packer.TakeChunk()) {
    EXPECT_LE(chunk.size(), int(CFramePacker::kChunkBytes));
    stream += chunk;
  }
  QByteArray expected;
  for (const QByteArray& frame : frames)
    expected += MakeVoiceRecord(reinterpret_cast<const BYTE*>(frame.constData()), 1000);
  EXPECT_EQ(stream, expected);
  EXPECT_EQ(packer.Framed(), 0u);
}

}  // namespace
}  // namespace audio
