// Cutting a byte stream into length-prefixed packets.
#include <gtest/gtest.h>

#include <vector>

#include "sock/tcp_framer.h"

namespace netsock {
namespace {

// Feeds TcpFramer as a socket reader would, copying a chunk into its free space, committing it and
// cutting out whole packets, and compares the results with a table. A row gives the place, kind
// and byte order of the length field, the stream, the sizes in which it arrives and the expected
// packets. The length field counts the whole packet, header included, and the builders below
// follow that rule. Two further tests cover a kind without a readable length and the bounds of the
// length reader.
struct FramerCase {
  const char* name;
  int offset;
  // Kind 4 is a two-byte length and kind 6 a four-byte one, so rows pair them with packet16 and
  // packet32.
  int kind;
  int networkOrder;
  std::vector<BYTE> stream;
  std::vector<int> chunks;     // how the stream arrives
  std::vector<int> delivered;  // packet lengths in order
  TcpFramer::Result result;
  // Compared only when the row expects BadLength; the other rows just put 0.
  DWORD badLength;
};

// The field must fit inside the packet, so length has to be at least offset + 2. A length of 256
// is written as 01 00 in big-endian order and 00 01 in little-endian.
std::vector<BYTE> packet16(int offset, int length, bool bigEndian, BYTE fill) {
  std::vector<BYTE> p(size_t(length), fill);
  p[size_t(offset)] = bigEndian ? BYTE(length >> 8) : BYTE(length);
  p[size_t(offset) + 1] = bigEndian ? BYTE(length) : BYTE(length >> 8);
  return p;
}

std::vector<BYTE> packet32(int offset, int length, bool bigEndian, BYTE fill) {
  std::vector<BYTE> p(size_t(length), fill);
  for (int i = 0; i < 4; ++i) {
    // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24. So 90000, or
    // 0x00015F90, becomes 00 01 5F 90 in big-endian order.
    const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
    p[size_t(offset) + size_t(i)] = BYTE(DWORD(length) >> shift);
  }
  return p;
}

std::vector<BYTE> concat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FramerTable : public ::testing::TestWithParam<FramerCase> {};

TEST_P(FramerTable, DeliversWholePacketsInOrder) {
  const FramerCase& c = GetParam();
  TcpFramer framer(c.offset, c.kind, c.networkOrder);
  // Has to come first, as the loop writes straight into the framer's free space.
  ASSERT_TRUE(framer.EnsureBuffer());
  std::vector<int> delivered;
  std::vector<std::vector<BYTE>> contents;
  TcpFramer::Result result = TcpFramer::Result::Ok;
  DWORD badLength = 0;
  size_t pos = 0;
  for (int chunk : c.chunks) {
    // Guards the copy below and also checks growth: the row with chunks 10240, 10240 and 69520
    // passes only if Cut has left room for the rest of the 90000-byte packet.
    ASSERT_LE(chunk, framer.FreeSize());
    std::copy_n(c.stream.begin() + long(pos), chunk, framer.FreeSpace());
    framer.Commit(chunk);
    pos += size_t(chunk);
    result = framer.Cut(
        [&](const BYTE* p, int n) {
          delivered.push_back(n);
          // Copied at once, because the framer's buffer is filled again by later chunks.
          contents.emplace_back(p, p + n);
        },
        badLength);
    // After a bad length there is no telling where the next packet starts, so the remaining chunks
    // are not fed.
    if (result != TcpFramer::Result::Ok) break;
  }
  EXPECT_EQ(delivered, c.delivered);
  EXPECT_EQ(result, c.result);
  if (c.result == TcpFramer::Result::BadLength) {
    EXPECT_EQ(badLength, c.badLength);
  }
  // Every delivered packet is the bytes of the stream, in order.
  size_t at = 0;
  // The packets laid end to end must match the start of the stream. Bytes after the last delivered
  // packet are not compared.
  for (const auto& p : contents) {
    EXPECT_TRUE(std::equal(p.begin(), p.end(), c.stream.begin() + long(at)));
    at += p.size();
  }
}

// Stands above the table that uses it, since objects in one source file are initialised in the
// order they are defined.
const auto big = packet32(3, 90000, true, 0x33);

// In the row with chunks 14 and 7, the first chunk holds a 12-byte packet and two bytes of the
// next, whose length at bytes 3 to 6 is still missing. The 102401 row feeds just 7 bytes, enough
// to read the length, so the refusal must not wait for the body. In the last BadLength row the
// good 8-byte packet is still delivered first.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramerTable,
    ::testing::Values(
        FramerCase{"two_coalesced",
                   3,
                   6,
                   1,
                   concat({packet32(3, 30, true, 1), packet32(3, 40, true, 2)}),
                   {70},
                   {30, 40},
                   TcpFramer::Result::Ok,
                   0},
        FramerCase{"three_pieces", 3, 6, 1, packet32(3, 50, true, 7), {2, 20, 28}, {50}, TcpFramer::Result::Ok, 0},
        FramerCase{"split_inside_length_field",
                   3,
                   6,
                   1,
                   concat({packet32(3, 12, true, 1), packet32(3, 9, true, 2)}),
                   {14, 7},
                   {12, 9},
                   TcpFramer::Result::Ok,
                   0},
        FramerCase{"kind4_big_endian", 0, 4, 1, packet16(0, 256, true, 5), {256}, {256}, TcpFramer::Result::Ok, 0},
        FramerCase{"kind4_little_endian",
                   2,
                   4,
                   0,
                   concat({packet16(2, 10, false, 1), packet16(2, 300, false, 2)}),
                   {310},
                   {10, 300},
                   TcpFramer::Result::Ok,
                   0},
        FramerCase{"kind6_little_endian", 0, 6, 0, packet32(0, 20, false, 9), {20}, {20}, TcpFramer::Result::Ok, 0},
        // 0x01 0x00 little-endian is 1: below the 2-byte header.
        FramerCase{"below_header", 0, 4, 0, {0x01, 0x00, 0xAA}, {3}, {}, TcpFramer::Result::BadLength, 1},
        FramerCase{"largest_accepted",
                   3,
                   6,
                   1,
                   packet32(3, 102400, true, 4),
                   {10240, 10240, 81920},
                   {102400},
                   TcpFramer::Result::Ok,
                   0},
        FramerCase{
            "oversize_refused", 3, 6, 1, packet32(3, 102401, true, 4), {7}, {}, TcpFramer::Result::BadLength, 102401},
        FramerCase{"good_then_oversize",
                   3,
                   6,
                   1,
                   concat({packet32(3, 8, true, 1), std::vector<BYTE>{0x5A, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}),
                   {15},
                   {8},
                   TcpFramer::Result::BadLength,
                   0xFFFFFFFF},
        FramerCase{"grows_for_big_packet",
                   3,
                   6,
                   1,
                   concat({big, packet32(3, 9, true, 2)}),
                   {10240, 10240, 69520, 9},
                   {90000, 9},
                   TcpFramer::Result::Ok,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpFramer, UnknownKindStopsWhenTheBufferFills) {
  TcpFramer framer(0, 5, 1);
  ASSERT_TRUE(framer.EnsureBuffer());
  DWORD bad = 1;
  // The contents do not matter: no length is read for kind 5, so only the full buffer can end the
  // wait.
  framer.Commit(framer.FreeSize());
  bool called = false;
  EXPECT_EQ(framer.Cut([&](const BYTE*, int) { called = true; }, bad), TcpFramer::Result::BadLength);
  EXPECT_FALSE(called);
}

TEST(TcpFramer, ReadPacketLengthNeverReadsPastTheData) {
  const BYTE data[4] = {0, 0, 0x01, 0x02};
  DWORD length = 0;
  // Each refusal breaks one bound: four bytes wanted but three given, a two-byte field at offset 3
  // that would end at 5, and a negative offset.
  EXPECT_FALSE(TcpFramer::ReadPacketLength(data, 3, 0, 6, 1, length));
  EXPECT_FALSE(TcpFramer::ReadPacketLength(data, 4, 3, 4, 1, length));
  EXPECT_FALSE(TcpFramer::ReadPacketLength(data, 4, -1, 4, 1, length));
  // The field ends exactly at the last byte, which is allowed. Bytes 01 02 read as 258 in
  // big-endian order and 513 in little-endian.
  ASSERT_TRUE(TcpFramer::ReadPacketLength(data, 4, 2, 4, 1, length));
  EXPECT_EQ(length, 0x0102u);
  ASSERT_TRUE(TcpFramer::ReadPacketLength(data, 4, 2, 4, 0, length));
  EXPECT_EQ(length, 0x0201u);
}

}  // namespace
}  // namespace netsock
