#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "port/codepage.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWhole = StrUtil::kPinyinWholeSyllables;
constexpr int kMark = StrUtil::kPinyinMarkUnknown;
constexpr int kSearch = 5;  // what the modules pass: whole syllables, bit 2 set

QByteArray gbk(const QString& text) { return port::ToCp936(text); }

QByteArray code(int lead, int trail) {
  const char bytes[] = {char(lead), char(trail)};
  return QByteArray(bytes, 2);
}

TEST(GbkToPinyin, WalksTheTextByteByByte) {
  struct Case {
    const char* name;
    QByteArray input;
    int flags;
    QByteArray expected;
  };
  const Case cases[] = {
      {"whole syllables", gbk(u"中国人"_s), kSearch, "zhongguoren"},
      {"whole syllables, bit 2 clear", gbk(u"中国人"_s), kWhole, "zhongguoren"},
      {"first letters", gbk(u"中国人"_s), 4, "zgr"},
      {"ascii lower-cased", "ABC", kSearch, "abc"},
      {"ascii kept", "a-Z 09_", 0, "a-z 09_"},
      {"mixed", gbk(u"Li张s四"_s), kSearch, "lizhangssi"},
      {"negative flags", gbk(u"中"_s), -1, ""},
      {"negative flags, ascii", "ABC", -5, ""},
      {"empty", "", kSearch, ""},
      // 々 is a GBK character without a reading; B07F is no character at all.
      {"no reading dropped", gbk(u"a々b"_s), kSearch, "ab"},
      {"no reading marked", gbk(u"a々b"_s), kSearch | kMark, "a?b"},
      {"no reading marked, first letters", gbk(u"中々"_s), kMark, "z?"},
      {"invalid trail marked", "\xB0\x7F", kWhole | kMark, "?"},
      {"trail beyond the table marked", "\xB0\xFF", kWhole | kMark, "?"},
      // A lead byte without a trail byte after it is copied with the byte that follows.
      {"lead before ascii", "x\xB0\x31y", kSearch, "x\xB0\x31y"},
      {"lead before a low byte", "\xD6\x20\xD6\xD0", kSearch, "\xD6\x20zhong"},
      {"lead at the end", "ab\xD6", kSearch, "ab\xD6"},
      // The upper-case rule is for ASCII only; 0x80 is a single byte.
      {"byte 0x80",
       "\x80"
       "A",
       kSearch,
       "\x80"
       "a"},
      // Enclosed numbers, full-width ASCII and Greek letters write nothing in every mode.
      {"row A2", "\xA2\xF1\xA2\xB1", kSearch | kMark, ""},
      {"row A3", gbk(u"ＡＢ１"_s), kSearch | kMark, ""},
      {"row A6", gbk(u"Αβ"_s), kMark, ""},
      {"rows among text", gbk(u"中Ａ国"_s), kSearch, "zhongguo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrUtil::GbkToPinyin(c.input, c.flags), c.expected) << c.name;
  }
}

TEST(GbkToPinyin, ReadingsAcrossTheTable) {
  struct Case {
    QString character;
    QByteArray whole;
  };
  const Case cases[] = {
      {u"阿"_s, "a"},                      // the first character of GB2312
      {u"左"_s, "zuo"},                    // the last of its first level
      {u"亍"_s, "chu"},                    // the first of its second level
      {u"齄"_s, "zha"},                    // the last of GB2312
      {u"丂"_s, "kao"},                    // GBK 8140: the table's first row and column
      {u"女"_s, "nv"},                     // ü written v
      {u"绿"_s, "lv"},  {u"略"_s, "lue"},  // ...but lue and nue keep their u
      {u"虐"_s, "nue"}, {u"岑"_s, "cen"}, {u"嗯"_s, "n"}, {u"谁"_s, "shui"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrUtil::GbkToPinyin(gbk(c.character), kSearch), c.whole) << c.character.toStdString();
    EXPECT_EQ(StrUtil::GbkToPinyin(gbk(c.character), 0), c.whole.left(1)) << c.character.toStdString();
  }
}

// Lead bytes A1 to A8 have no reading at all, A9 has one, and the last lead byte FE only a few
// at its start: codes on both sides of these rows and at the table's last row.
TEST(GbkToPinyin, CodesAroundTheLeadBytesWithFewReadings) {
  struct Case {
    int lead;
    int trail;
    QByteArray whole;
  };
  const Case cases[] = {
      {0x81, 0xFE, "dai"},   // the first row's last column
      {0xA0, 0xFE, "bo"},    // the last code before the lead bytes without readings
      {0xA1, 0x40, "?"},     // the first code of the first of them
      {0xA8, 0xFE, "?"},     // the last code of the last of them
      {0xA9, 0x95, "?"},     // the code before 〇
      {0xA9, 0x96, "ling"},  // 〇, the one reading of lead byte A9
      {0xAA, 0x40, "ku"},    // the first code after them
      {0xFE, 0x40, "wu"},    // the last row's first column
      {0xFE, 0x42, "?"},     // a gap between its readings
      {0xFE, 0x49, "qiu"},   // its last reading
      {0xFE, 0xFE, "?"},     // the table's last code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(code(c.lead, c.trail).toHex().toStdString());
    EXPECT_EQ(StrUtil::GbkToPinyin(code(c.lead, c.trail), kWhole | kMark), c.whole);
  }
}

// Every two-byte code gives nothing, one "?" or one lower-case syllable of at most six
// letters whose first letter is what the first-letter mode writes.
TEST(GbkToPinyin, EveryCodeGivesOneSyllableOrMark) {
  int withReading = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFF; ++trail) {
      const QByteArray whole = StrUtil::GbkToPinyin(code(lead, trail), kWhole | kMark);
      const QByteArray first = StrUtil::GbkToPinyin(code(lead, trail), kMark);
      const bool silent = lead == 0xA2 || lead == 0xA3 || lead == 0xA6;
      SCOPED_TRACE(code(lead, trail).toHex().toStdString());
      if (silent) {
        EXPECT_TRUE(whole.isEmpty());
        EXPECT_TRUE(first.isEmpty());
        continue;
      }
      if (whole == "?") {
        EXPECT_EQ(first, "?");
        EXPECT_TRUE(StrUtil::GbkToPinyin(code(lead, trail), kSearch).isEmpty());
        continue;
      }
      ++withReading;
      ASSERT_GE(whole.size(), 1);
      ASSERT_LE(whole.size(), 6);
      for (char ch : whole) ASSERT_TRUE(ch >= 'a' && ch <= 'z');
      EXPECT_EQ(first, whole.left(1));
    }
  }
  EXPECT_GT(withReading, 20000);
}

// Every Chinese character of GB2312 (rows B0 to F7) has a reading, except the interjections
// 哟 and 唷, whose only reading yo has no place in the syllable table.
TEST(GbkToPinyin, EveryGb2312CharacterHasAReading) {
  const QByteArray withoutReading[] = {gbk(u"哟"_s), gbk(u"唷"_s)};
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) continue;  // the gap at the end of the first level
      const QByteArray character = code(lead, trail);
      const bool expectReading =
          std::find(std::begin(withoutReading), std::end(withoutReading), character) == std::end(withoutReading);
      EXPECT_EQ(StrUtil::GbkToPinyin(character, kWhole | kMark) != "?", expectReading)
          << character.toHex().toStdString();
    }
  }
}

}  // namespace
