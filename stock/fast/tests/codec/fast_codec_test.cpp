// The decoder's primitives against the FAST 1.1 encoding examples, its operators and errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fast_codec.h"
#include "fast_tag.h"

using namespace fast;

namespace {

// FastCodec is an incomplete type here, so unique_ptr cannot delete it and must go through
// fast_destroy_codec.
struct CodecDeleter {
  void operator()(FastCodec* c) const { fast_destroy_codec(c); }
};

class FastCodecTest : public ::testing::Test {
 protected:
  // Attaches `bytes` (kept alive by the fixture) after a reset.
  void Attach(std::vector<uint8_t> bytes) {
    // The codec stores only pointers to the input, so the bytes must live in the fixture and not
    // in the argument.
    m_input = std::move(bytes);
    // An attach uses up the input allowance, so without this reset a second Attach in the same
    // test would be refused.
    fast_reset_codec(codec());
    ASSERT_EQ(fast_attach_input(codec(), m_input.data(), int(m_input.size())), 0);
  }
  // A message whose map sets every field, then `fields`.
  void AttachAllPresent(std::vector<uint8_t> fields) {
    // Fourteen flags, all set, with the stop bit on the second byte: fields 0 to 13 are present.
    fields.insert(fields.begin(), {0x7F, 0xFF});
    Attach(std::move(fields));
    ASSERT_EQ(fast_decode_new_msg(codec()), 2);
  }
  // Copies the text, because the codec rewrites its own string at the next request.
  std::string Error() { return fast_error_text(codec()); }
  FastCodec* codec() { return m_codec.get(); }

  std::unique_ptr<FastCodec, CodecDeleter> m_codec{fast_create_codec()};
  std::vector<uint8_t> m_input;
};

// Template 1 throughout, so calls with the same field share a dictionary entry whatever their
// operator.
constexpr uint32_t Tag(uint32_t type, uint32_t field, uint32_t op = kNone) { return MakeTag(type, op, 1, field); }

TEST_F(FastCodecTest, IntegersDecodeAsThePublishedExamples) {
  struct Case {
    std::vector<uint8_t> bytes;
    int64_t value;
  };
  // In 46 3A DD bit 6 of the first byte is set, so it counts as -58: -58 * 16384 + 58 * 128 + 93 =
  // -942755. The value 8193 needs its leading 00, because 40 in first place would read as
  // negative.
  const Case signedCases[] = {
      {{0x46, 0x3A, 0xDD}, -942755},
      {{0x7C, 0x1B, 0x1B, 0x9D}, -7942755},
      {{0x00, 0x40, 0x81}, 8193},
      {{0x7F, 0x3F, 0xFF}, -8193},
      {{0xFF}, -1},
      {{0x3F, 0x80}, 8064},
  };
  for (const Case& c : signedCases) {
    AttachAllPresent(c.bytes);
    // No case expects 7, so an output left untouched would be noticed.
    int32_t v32 = 7;
    EXPECT_EQ(fast_decode_i32(codec(), Tag(kI32, 1), &v32), 0);
    EXPECT_EQ(v32, c.value);
    AttachAllPresent(c.bytes);
    int64_t v64 = 7;
    EXPECT_EQ(fast_decode_i64(codec(), Tag(kI64, 1), &v64), 0);
    EXPECT_EQ(v64, c.value);
  }
  // Without a sign bit, 39 45 A3 is 57 * 16384 + 69 * 128 + 35 = 942755.
  const Case unsignedCases[] = {{{0x39, 0x45, 0xA3}, 942755}, {{0x3F, 0x80}, 8064}, {{0x80}, 0}};
  for (const Case& c : unsignedCases) {
    AttachAllPresent(c.bytes);
    uint32_t v = 7;
    EXPECT_EQ(fast_decode_u32(codec(), Tag(kU32, 1), &v), 0);
    EXPECT_EQ(v, uint32_t(c.value));
  }
  // One bit from the first byte and seven from each of the other nine make exactly 64.
  AttachAllPresent({0x01, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF});
  uint64_t max = 0;
  EXPECT_EQ(fast_decode_u64(codec(), Tag(kU64, 1), &max), 0);
  EXPECT_EQ(max, UINT64_MAX);
}

TEST_F(FastCodecTest, OverlongIntegersAreSizeErrorsAndLeaveTheOutput) {
  // The stop bit is in the sixth byte, but a 32-bit read gives up after five. The error names
  // parse_bytes with an empty tag because the byte reader does not know the field.
  AttachAllPresent({0x01, 0x01, 0x01, 0x01, 0x01, 0x81});
  uint32_t v = 5;
  EXPECT_EQ(fast_decode_u32(codec(), Tag(kU32, 1), &v), -1);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(Error(), "[parse_bytes] NULL|NONE|0|0 size error: parse buffer overflow size=5");

  // Ten bytes without a stop bit reach the length limit before the end of the input is tested, so
  // this is a size error and not a silent -1.
  AttachAllPresent(std::vector<uint8_t>(10, 0x01));
  int64_t w = 5;
  EXPECT_EQ(fast_decode_i64(codec(), Tag(kI64, 1), &w), -1);
  EXPECT_EQ(w, 5);
  EXPECT_NE(Error().find("size=10"), std::string::npos);
}

TEST_F(FastCodecTest, PresenceMapGivesSevenFlagsPerByte) {
  // Only the stop bit: a valid map of seven clear flags.
  Attach({0x80});
  EXPECT_EQ(fast_decode_new_msg(codec()), 1);
  uint32_t v = 9;
  for (uint32_t field = 0; field < 7; ++field) {
    EXPECT_EQ(fast_field_present(codec(), Tag(kU32, field)), 0);
    EXPECT_EQ(fast_decode_u32(codec(), Tag(kU32, field), &v), -1);
  }
  EXPECT_EQ(v, 9u);
  // Each failed decode overwrites the last error, so the field shown is 6, the last one tried.
  EXPECT_EQ(Error(), "[fast_decode_u32] U32|NONE|1|6 missing value: missing value");

  // Bit 6 of the first byte is field 0; the second byte starts at field 7.
  Attach({0x41, 0xC0});
  EXPECT_EQ(fast_decode_new_msg(codec()), 2);
  // Fields 14 and 15 lie beyond the 14 flags of a two-byte map and must read as absent, not as an
  // error.
  for (uint32_t field = 0; field < 16; ++field)
    EXPECT_EQ(fast_field_present(codec(), Tag(kU32, field)), field == 0 || field == 6 || field == 7) << field;

  Attach(std::vector<uint8_t>(8, 0x00));
  EXPECT_EQ(fast_decode_new_msg(codec()), -1);
  EXPECT_EQ(Error(), "[parse_bytes] NULL|NONE|0|0 size error: parse buffer overflow size=8");
  // Here the input ends before the eight-byte limit, the other way in which a map without a stop
  // bit fails.
  Attach({0x00, 0x00});
  EXPECT_EQ(fast_decode_new_msg(codec()), -1);
}

TEST_F(FastCodecTest, TextsFillTheBufferUpToItsCapacity) {
  AttachAllPresent({0x41, 0x42, 0xC3});
  char text[8];
  // The filler shows that the NULs after the text are written by the call and were not there
  // before.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(fast_decode_str(codec(), Tag(kStr, 1), text, 8), 0);
  EXPECT_EQ(std::string(text, 8), std::string("ABC\0\0\0\0\0", 8));

  // One character of value 0 with the stop bit, which is how an empty text is sent.
  AttachAllPresent({0x80});
  EXPECT_EQ(fast_decode_str(codec(), Tag(kStr, 1), text, 8), 0);
  EXPECT_STREQ(text, "");

  // A text as long as the buffer is accepted and leaves no room for a NUL, so the test checks the
  // last byte instead of a C string.
  std::vector<uint8_t> exact(512, 'a');
  exact.back() |= 0x80;
  AttachAllPresent(exact);
  std::vector<char> big(512);
  EXPECT_EQ(fast_decode_str(codec(), Tag(kStr, 1), big.data(), 512), 0);
  EXPECT_EQ(big[511], 'a');

  // Moving the stop bit to a 513th byte makes the same text one too long.
  exact.back() = 'a';
  exact.push_back('a' | 0x80);
  AttachAllPresent(exact);
  EXPECT_EQ(fast_decode_str(codec(), Tag(kStr, 1), big.data(), 512), -1);
  EXPECT_NE(Error().find("parse buffer overflow size=512"), std::string::npos);

  AttachAllPresent({0x41, 0x42});  // no stop bit before the end
  EXPECT_EQ(fast_decode_str(codec(), Tag(kStr, 1), text, 8), -1);
}

TEST_F(FastCodecTest, BytesCarryABigEndianLength) {
  uint8_t out[4];
  int size = sizeof out;
  AttachAllPresent({0x00, 0x03, 0xE4, 0xB8, 0x80});
  EXPECT_EQ(fast_decode_bin(codec(), Tag(kBin, 1), out, &size), 0);
  EXPECT_EQ(size, 3);
  // Compares four bytes although three were sent, to check that the rest of the buffer was
  // cleared.
  EXPECT_EQ(std::memcmp(out, "\xE4\xB8\x80\0", 4), 0);

  struct Case {
    std::vector<uint8_t> bytes;
    int result;
    int size;  // after the call
    int code;  // error recorded: -3 missing value, 0 none
  };
  // The size keeps the capacity of 4 on all failures but length 0, which writes 0 before it fails.
  // Length 0 is also the one case that records an error.
  const Case cases[] = {
      {{0x00, 0x00, 0x00}, -1, 0, -3},          // length 0
      {{0x00, 0x05, 1, 2, 3, 4, 5}, -1, 4, 0},  // longer than the buffer
      {{0x00, 0x03, 1, 2}, -1, 4, 0},           // cut short
      {{0x00, 0x00}, -1, 4, 0},                 // under three bytes
  };
  for (const Case& c : cases) {
    AttachAllPresent(c.bytes);
    // The size is both input and output, so the capacity has to be set again for each case.
    size = sizeof out;
    EXPECT_EQ(fast_decode_bin(codec(), Tag(kBin, 1), out, &size), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(Error().find("missing value") != std::string::npos, c.code == -3);
  }
}

TEST_F(FastCodecTest, ATagOfAnotherTypeIsRefused) {
  AttachAllPresent({0x81});
  int32_t v = 3;
  EXPECT_EQ(fast_decode_i32(codec(), Tag(kU32, 1), &v), -1);
  EXPECT_EQ(Error(), "[fast_decode_i32] U32|NONE|1|1 bad tag type: type=U32 (I32 expected)");
  // Type 9 and operator 7 have no names, so the error text shows their numbers.
  EXPECT_EQ(fast_decode_i32(codec(), MakeTag(9, 7, 2, 3), &v), -1);
  EXPECT_EQ(Error(), "[fast_decode_i32] 9|7|2|3 bad tag type: type=9 (I32 expected)");
}

TEST_F(FastCodecTest, IntegerOperatorsUseTheTemplatesDictionary) {
  // Field 1 present with 10, then absent: COPY keeps 10, INCR gives 11, DELTA keeps 10.
  struct Case {
    Op op;
    uint32_t absent;
  };
  for (const Case& c : {Case{kCopy, 10}, Case{kIncr, 11}, Case{kDelta, 10}}) {
    const Op op = c.op;
    // Two messages in three bytes: A0 is a map with field 1 set, 8A is the value 10, and 80 is a
    // map with nothing set.
    Attach({0xA0, 0x8A, 0x80});
    ASSERT_EQ(fast_decode_new_msg(codec()), 1);
    uint32_t v = 0;
    ASSERT_EQ(fast_decode_u32(codec(), Tag(kU32, 1, op), &v), 0);
    EXPECT_EQ(v, 10u);
    ASSERT_EQ(fast_decode_new_msg(codec()), 1);  // the next map clears field 1
    EXPECT_EQ(fast_decode_u32(codec(), Tag(kU32, 1, op), &v), 0);
    EXPECT_EQ(v, c.absent) << op;
  }
  // DELTA adds a signed difference to the kept value.
  Attach({0xA0, 0x8A, 0xA0, 0xFD});
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  int64_t v = 0;
  ASSERT_EQ(fast_decode_i64(codec(), MakeTag(kI64, kDelta, 1, 1), &v), 0);
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  ASSERT_EQ(fast_decode_i64(codec(), MakeTag(kI64, kDelta, 1, 1), &v), 0);
  EXPECT_EQ(v, 7);
  // Never assigned and absent: unsigned COPY is missing, signed COPY is 0; reset forgets.
  Attach({0x80});
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  uint32_t u = 4;
  EXPECT_EQ(fast_decode_u32(codec(), Tag(kU32, 1, kCopy), &u), -1);
  int32_t s = 4;
  // The failed unsigned read assigned nothing, so this call on the same field still finds no kept
  // value.
  EXPECT_EQ(fast_decode_i32(codec(), Tag(kI32, 1, kCopy), &s), 0);
  EXPECT_EQ(s, 0);
}

TEST_F(FastCodecTest, IncrementAndDeltaWrapAtTheLimitsOfTheWidth) {
  // The largest value, kept; then one more by INCR (field absent) or by a DELTA of 1. The sum
  // wraps to the smallest value, as bits beyond the width are lost in every integer read.
  const std::vector<uint8_t> max32{0x07, 0x7F, 0x7F, 0x7F, 0xFF};
  // Nine bytes of seven ones give the 63 value bits. The leading 00 is needed because a first byte
  // of 7F would have its sign bit set and make the number negative.
  const std::vector<uint8_t> max64{0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF};
  struct Case {
    uint32_t type;
    Op op;
    std::vector<uint8_t> max;
    int64_t wrapped;
  };
  for (const Case& c : {Case{kI32, kIncr, max32, INT32_MIN}, Case{kI32, kDelta, max32, INT32_MIN},
                        Case{kI64, kIncr, max64, INT64_MIN}, Case{kI64, kDelta, max64, INT64_MIN}}) {
    std::vector<uint8_t> input{0xA0};  // field 1 present
    input.insert(input.end(), c.max.begin(), c.max.end());
    // A0 announces the difference that follows for DELTA, while 80 leaves the field out, which for
    // INCR means the kept value plus one.
    input.push_back(c.op == kDelta ? 0xA0 : 0x80);  // DELTA: present again, INCR: absent
    if (c.op == kDelta) input.push_back(0x81);      // a difference of 1
    Attach(input);
    const uint32_t tag = Tag(c.type, 1, c.op);
    int64_t value = 0;
    // Both messages come from one attach. The first pass stores the maximum, the second wraps it,
    // and `value` ends with the second result.
    for (int message = 0; message < 2; ++message) {
      ASSERT_EQ(fast_decode_new_msg(codec()), 1);
      if (c.type == kI32) {
        int32_t v32 = 0;
        ASSERT_EQ(fast_decode_i32(codec(), tag, &v32), 0) << Error();
        value = v32;
      } else {
        ASSERT_EQ(fast_decode_i64(codec(), tag, &value), 0) << Error();
      }
    }
    EXPECT_EQ(value, c.wrapped) << c.type << " " << c.op;
  }
}

TEST_F(FastCodecTest, TextDeltaReplacesTheTailOfAFixedLengthValue) {
  const uint32_t tag = MakeTag(kStr, kDelta, 2, 1);
  // Four messages: map A0 with "ABCD" (the stop bit turns 44 into C4), map A0 with "Z" (DA), then
  // two empty maps. The first text fills its buffer of 4, so the kept length matches the size of
  // the following calls.
  Attach({0xA0, 0x41, 0x42, 0x43, 0xC4, 0xA0, 0xDA, 0x80, 0x80});
  char text[4];
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  ASSERT_EQ(fast_decode_str(codec(), tag, text, 4), 0);
  EXPECT_EQ(std::string(text, 4), "ABCD");
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  ASSERT_EQ(fast_decode_str(codec(), tag, text, 4), 0);
  EXPECT_EQ(std::string(text, 4), "ABCZ");
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);  // absent: the kept value
  ASSERT_EQ(fast_decode_str(codec(), tag, text, 4), 0);
  EXPECT_EQ(std::string(text, 4), "ABCZ");
  char wider[5];
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  // The field is absent, yet the call fails: the kept length is compared with the requested size
  // whether or not anything was read.
  EXPECT_EQ(fast_decode_str(codec(), tag, wider, 5), -1);
  EXPECT_NE(Error().find("size mismatch 4 != 5"), std::string::npos);
}

TEST_F(FastCodecTest, UnsupportedOperatorsAreRecorded) {
  AttachAllPresent({0x81});
  char text[4];
  // The two calls differ in their result: INCR on a text returns -1, while DELTA on bytes returns
  // 0 and shows the problem only in the error text.
  EXPECT_EQ(fast_decode_str(codec(), MakeTag(kStr, kIncr, 1, 1), text, 4), -1);
  EXPECT_NE(Error().find("tag op unsupported"), std::string::npos);
  uint8_t bytes[4];
  int size = 4;
  EXPECT_EQ(fast_decode_bin(codec(), MakeTag(kBin, kDelta, 1, 1), bytes, &size), 0);
  EXPECT_EQ(Error(), "[fast_decode_bin] BIN|DELTA|1|1 tag op unsupported: tag op unsupported");
}

TEST_F(FastCodecTest, InputIsBoundedByItsCapacityAndOneAttachPerReset) {
  std::vector<uint8_t> big(65537, 0x80);
  fast_reset_codec(codec());
  // A refused attach leaves the allowance unused, so the next call with exactly 65,536 bytes
  // succeeds. That one uses it up, and then even a single byte is refused.
  EXPECT_EQ(fast_attach_input(codec(), big.data(), 65537), -1);
  EXPECT_EQ(fast_attach_input(codec(), big.data(), 65536), 0);
  EXPECT_EQ(fast_attach_input(codec(), big.data(), 1), -1);
  EXPECT_EQ(fast_attach_input(codec(), nullptr, 0), -1);

  Attach({0x81, 0x82, 0x99});
  ASSERT_EQ(fast_decode_new_msg(codec()), 1);
  const uint8_t* rest = nullptr;
  int length = 0;
  ASSERT_EQ(fast_input_rest(codec(), &rest, &length), 0);
  // The map took one of the three bytes. The rest begins inside the test's own buffer, which shows
  // that the input is not copied.
  EXPECT_EQ(length, 2);
  EXPECT_EQ(rest, m_input.data() + 1);
}

TEST(FastCodecLifetime, BadCodecsAreRefused) {
  // Complaints about a null codec, and those of fast_destroy_codec, go to stderr, so they can only
  // be checked by capturing it.
  testing::internal::CaptureStderr();
  uint32_t v = 0;
  EXPECT_EQ(fast_decode_u32(nullptr, Tag(kU32, 1), &v), -1);
  EXPECT_EQ(fast_destroy_codec(nullptr), -1);
  FastCodec* codec = fast_create_codec();
  ASSERT_NE(codec, nullptr);
  *reinterpret_cast<uint32_t*>(codec) = 0x1234;  // the magic number leads the object
  EXPECT_EQ(fast_decode_u32(codec, Tag(kU32, 1), &v), -1);
  // With a bad magic number the decode call records its error in the codec and prints nothing, so
  // the captured output below has no line for it.
  EXPECT_STREQ(fast_error_text(codec), "[fast_decode_u32] NULL|NONE|0|0 bad codec: bad codec magic number");
  EXPECT_EQ(fast_destroy_codec(codec), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error: [fast_decode_u32] NULL codec\n"
            "error: [fast_destroy_codec] null codec\n"
            "error: [fast_destroy_codec] bad codec magic number\n");
  *reinterpret_cast<uint32_t*>(codec) = 0xC0DEC;
  // The refused destroy freed nothing. Once the magic number is restored, this call releases the
  // codec, which would otherwise leak.
  EXPECT_EQ(fast_destroy_codec(codec), 0);
}

}  // namespace
