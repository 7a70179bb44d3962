/*
 * Checks the exact bytes of a written record, then feeds a table of chunk sequences to a fresh
 * reader per row. A row states both the frames that must come out and the bytes that must stay
 * buffered, so a reader that delivers rightly but keeps too much fails as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>

#include "records/voice_record.h"

namespace audio {
namespace {

QByteArray Record(const QByteArray& frame) {
  return MakeVoiceRecord(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()));
}

// A record head announcing `length`, followed by `rest`.
QByteArray Head(DWORD length, const QByteArray& rest = {}) {
  QByteArray head("&&**");
  for (int shift = 0; shift < 32; shift += 8) head.append(char(BYTE(length >> shift)));
  return head + rest;
}

TEST(VoiceRecord, ATwentyByteFrameMakesAThirtyByteRecord) {
  const QByteArray record = Record(QByteArray(20, 'f'));
  ASSERT_EQ(record.size(), 30);
  EXPECT_EQ(record.left(4), QByteArray("&&**"));
  // The length counts the whole record, 20 + 10 = 30 or 0x1E, low byte first.
  EXPECT_EQ(record.mid(4, 4), QByteArray::fromHex("1E000000"));
  EXPECT_EQ(record.mid(8, 20), QByteArray(20, 'f'));
  EXPECT_EQ(record.right(2), QByteArray("@@"));
  // 10,231 bytes, one more than the longest frame that still fits a record.
  EXPECT_TRUE(Record(QByteArray(kMaxRecordLength - kRecordOverhead + 1, 'f')).isEmpty());
}

TEST(RecordReader, ReassemblesFramesFromChunks) {
  const QByteArray a = Record("first frame");
  const QByteArray b = Record("second");
  const QByteArray big = Record(QByteArray(9980, 'L'));  // 9990 bytes
  QByteArray badTail = Record("broken");
  // Head and length stay valid, so only the tail check can turn this record down.
  badTail[badTail.size() - 1] = 'x';
  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<QByteArray> frames;
    DWORD buffered;
  };
  // In the overflow row the first chunk leaves room for 1,000 bytes, and the second brings 990 of
  // the big record and 16 of b. The big frame comes out whole, the first 10 bytes of b stay, and
  // its last 6 are lost.
  const Case cases[] = {
      {"one record, one chunk", {a}, {"first frame"}, 0},
      {"two records in one chunk", {a + b}, {"first frame", "second"}, 0},
      {"a record split over two chunks", {a.left(13), a.mid(13)}, {"first frame"}, 0},
      {"a record split inside its head", {a.left(3), a.mid(3)}, {"first frame"}, 0},
      {"bytes before the first head marker", {"mid-record tail@@" + a}, {"first frame"}, 0},
      {"a length below ten", {Head(9, "@@......") + a}, {"first frame"}, 0},
      {"a length longer than the buffer",
       {Head(CRecordReader::kBufferSize + 1, QByteArray(20, '@')) + a},
       {"first frame"},
       0},
      {"a tail that is not one", {badTail + a}, {"first frame"}, 0},
      {"a tail still missing", {a.chopped(1)}, {}, DWORD(a.size() - 1)},
      {"a chunk overflowing the buffer loses its excess",
       {big.left(9000), big.mid(9000) + b},
       {QByteArray(9980, 'L')},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordReader reader;
    std::vector<QByteArray> frames;
    for (const QByteArray& chunk : c.chunks)
      reader.Feed(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()),
                  [&](const BYTE* frame, DWORD length) {
                    // Copied at once, because the pointer leads into the reader's own buffer.
                    frames.emplace_back(reinterpret_cast<const char*>(frame), int(length));
                  });
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(reader.Buffered(), c.buffered);
  }
}

}  // namespace
}  // namespace audio
