// Bodies of the six templates through the decode loop, their integers written with the
// stop-bit writer of the fake stock servers.
#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>

#include "fast_body.h"
#include "fast_codec_holder.h"
#include "fast_tag.h"
#include "testing/stock/fast_writer.h"

using namespace stock;

namespace {

using Value = std::variant<int64_t, QByteArray>;  // integers of every type, texts and bytes

// One message of `tmpl`: field 0 is `id`; fields left empty are absent from the map.
QByteArray Message(const FastTemplate& tmpl, const std::vector<std::optional<Value>>& fields, uint32_t id = 0) {
  // Two map bytes of seven flags. Flag 0 stands for the template identifier, so the field at index
  // i uses flag i + 1.
  std::vector<bool> flags(14, false);
  flags[0] = true;
  for (size_t i = 0; i < fields.size(); ++i) flags[i + 1] = fields[i].has_value();
  QByteArray out;
  out.append(
      char(flags[0] << 6 | flags[1] << 5 | flags[2] << 4 | flags[3] << 3 | flags[4] << 2 | flags[5] << 1 | flags[6]));
  // The stop bit 0x80 goes on the second byte, so the map takes two bytes even when fields 7 and 8
  // are absent.
  out.append(char(0x80 | flags[7] << 6 | flags[8] << 5));
  // A nonzero `id` replaces the template's own, which lets a test send a message under a false
  // identifier.
  out += testing_stock::StopBitUnsigned(id ? id : tmpl.id);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) continue;
    const uint8_t type = tmpl.fieldTypes[i];
    if (type == fast::kStr) {
      QByteArray text = std::get<QByteArray>(*fields[i]);
      // The last character carries the stop bit, so a text must have at least one character.
      text.back() = char(text.back() | 0x80);
      out.append(text);
    } else if (type == fast::kBin) {
      const QByteArray& bytes = std::get<QByteArray>(*fields[i]);
      // Length first, high byte before low: twelve bytes are written as 00 0C and then the bytes
      // unchanged.
      out.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xFF)).append(bytes);
    } else if (type == fast::kI32 || type == fast::kI64) {
      out += testing_stock::StopBitSigned(std::get<int64_t>(*fields[i]));
    } else {
      out += testing_stock::StopBitUnsigned(uint64_t(std::get<int64_t>(*fields[i])));
    }
  }
  return out;
}

struct Decoded {
  HRESULT result;
  std::vector<FastRecord> records;
};

// A new holder for each call keeps dictionary values and errors from leaking between cases.
// Records are copied out, so they remain usable after the loop.
Decoded Decode(const QByteArray& body, const FastTemplate& tmpl) {
  CFastCodecHolder holder;
  Decoded d{};
  d.result = DecodeFastBody(holder, body, tmpl, [&](const FastRecord& r) { d.records.push_back(r); });
  return d;
}

// What the record holds in field i, in the form the test wrote it.
Value Read(const FastRecord& r, const FastTemplate& tmpl, int field) {
  // The type list starts at field 1, hence the - 1. Integers are widened to int64_t so that they
  // compare equal to the Value the test wrote.
  switch (tmpl.fieldTypes[size_t(field - 1)]) {
    case fast::kStr:
    case fast::kBin:
      return r.Bytes(field);
    case fast::kI32:
      return int64_t(r.I32(field));
    case fast::kI64:
      return r.I64(field);
    case fast::kU32:
      return int64_t(r.U32(field));
    default:
      return int64_t(r.U64(field));
  }
}

TEST(FastBody, EveryTemplateDecodesItsFieldsInOrder) {
  // All twelve bytes have the high bit set. A stop-bit text would end at the first of them, so the
  // name travels as a byte field.
  const QByteArray name("\xE6\xB5\xA6\xE5\x8F\x91\xE9\x93\xB6\xE8\xA1\x8C");
  struct Case {
    const FastTemplate* tmpl;
    std::vector<std::optional<Value>> fields;
  };
  // The values include limits of their types: 4294967295 fills 32 bits, 5000000000 and 1 << 40
  // need more, and the last case uses all eight fields with both ends of int64_t. Cases with seven
  // or eight fields also reach the second map byte.
  const Case cases[] = {
      {&kMarketDataUpdate, {Value{17}, Value{10250}, Value{-153}, Value{-160}, Value{321}, Value{10800}, Value{9950}}},
      {&kReferenceDataTemplate, {Value{4001}, Value{"600000"}, Value{0x1101}, Value{name}, Value{"PFYH"}}},
      {&kMinuteDataTemplate,
       {Value{930}, Value{10000}, Value{10100}, Value{-20}, Value{-5}, Value{int64_t(5000000000)}, Value{9}}},
      {&kPreClosePxTemplate, {Value{3}, Value{4294967295}, Value{int64_t(1) << 40}}},
      {&kRadarChartDataUpdate, {Value{3}, Value{1}, Value{2}, Value{100}, Value{64}, Value{8064}}},
      {&kKLineTemplate,
       {Value{20261214}, Value{-1}, Value{8193}, Value{-8193}, Value{942755}, Value{0}, Value{INT64_MIN},
        Value{INT64_MAX}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl->id);
    const Decoded d = Decode(Message(*c.tmpl, c.fields), *c.tmpl);
    EXPECT_EQ(d.result, S_OK);
    ASSERT_EQ(d.records.size(), 1u);
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(Read(d.records[0], *c.tmpl, int(i + 1)), *c.fields[i]) << i;
  }
}

TEST(FastBody, MessagesFollowOneAnother) {
  // The two messages differ in each field, so a loop that repeated the first or lost its place
  // would show up in the second record.
  const QByteArray body = Message(kPreClosePxTemplate, {Value{1}, Value{11000}, Value{500}}) +
                          Message(kPreClosePxTemplate, {Value{2}, Value{22000}, Value{600}});
  const Decoded d = Decode(body, kPreClosePxTemplate);
  EXPECT_EQ(d.result, S_OK);
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[1].U32(1), 2u);
  EXPECT_EQ(d.records[1].U32(2), 22000u);
  EXPECT_EQ(d.records[1].U64(3), 600u);
}

TEST(FastBody, AbsentFieldsStayZero) {
  const Decoded d =
      Decode(Message(kMarketDataUpdate, {Value{7}, std::nullopt, Value{-3}, std::nullopt}) +
                 Message(kReferenceDataTemplate,
                         {Value{8}, Value{"1A0001"}, Value{0x1100}, Value{QByteArray()}, Value{"SZZS"}}, 1),
             kMarketDataUpdate);
  // The second message claims template 1 but carries template 2's fields: its text fails.
  EXPECT_EQ(d.result, E_FAIL);
  // The failure comes in the second message, so the first record has already been handed over and
  // is kept.
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_EQ(d.records[0].U32(1), 7u);
  EXPECT_EQ(d.records[0].U32(2), 0u);
  EXPECT_EQ(d.records[0].I32(3), -3);
  // Field 7 was not listed at all, which leaves its flag clear just like a nullopt.
  EXPECT_EQ(d.records[0].U32(7), 0u);

  // For length 0 the codec's fast_decode_bin returns -1 with a missing value, yet moves past the
  // length bytes. The loop has to accept this and go on, which the text after the empty name
  // proves.
  const Decoded empty = Decode(
      Message(kReferenceDataTemplate, {Value{8}, Value{"1A0001"}, Value{0x1100}, Value{QByteArray()}, Value{"SZZS"}}),
      kReferenceDataTemplate);
  EXPECT_EQ(empty.result, S_OK);  // a name of length 0 is read whole
  ASSERT_EQ(empty.records.size(), 1u);
  EXPECT_EQ(empty.records[0].Bytes(4), QByteArray());
  EXPECT_EQ(empty.records[0].Bytes(5), "SZZS");
}

TEST(FastBody, APresentFieldCutShortFailsTheMessage) {
  const QByteArray whole =
      Message(kMarketDataUpdate, {Value{7}, Value{10250}, Value{1}, Value{2}, Value{3}, Value{4}, Value{9950}});
  // A complete message in front shows that a failure later in the body does not take back earlier
  // records.
  const QByteArray first = Message(kMarketDataUpdate, {Value{6}, Value{5}});
  // Starts at 1 because a cut of 0 would leave just the valid first message. The cuts fall inside
  // the map, inside fields and between them; in the last case a field is marked present but has no
  // bytes left.
  for (qsizetype cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Decoded d = Decode(first + whole.left(cut), kMarketDataUpdate);
    EXPECT_EQ(d.result, E_FAIL);
    ASSERT_EQ(d.records.size(), 1u);  // never the cut one with a last price of 0
    EXPECT_EQ(d.records[0].U32(1), 6u);
  }
}

TEST(FastBody, ForeignOrUnattachableBodiesAreRejected) {
  EXPECT_EQ(Decode(QByteArray(), kKLineTemplate).result, S_FALSE);
  // The body names template 5 and is decoded as template 6, so it must fail before any record is
  // handed out.
  const Decoded foreign = Decode(Message(kRadarChartDataUpdate, {Value{1}}), kKLineTemplate);
  EXPECT_EQ(foreign.result, E_FAIL);
  EXPECT_TRUE(foreign.records.empty());

  // Doubling a valid message past 65,536 bytes leaves the length as the only reason to refuse it:
  // fast_attach_input rejects it, so not even the first message is decoded.
  QByteArray big = Message(kRadarChartDataUpdate, {Value{1}});
  while (big.size() <= 65536) big += big;
  const Decoded tooBig = Decode(big, kRadarChartDataUpdate);
  EXPECT_EQ(tooBig.result, E_FAIL);
  EXPECT_TRUE(tooBig.records.empty());
}

}  // namespace
