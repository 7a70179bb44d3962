/*
 * Checks the text conversions, number parsers, host and port splitting and formatting of StrUtil.
 * Several conversions take a pointer with a count, where -1 means up to the NUL, and the tests pin
 * what a null pointer or a zero count gives. The parsers answer through both the bool and the out
 * value, and some failures still write a number, so the tables compare both. Wide and narrow
 * parsers disagree on some inputs, and those differences are pinned as well.
 */
#include <gtest/gtest.h>

#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(WideToUtf8, EncodesEachUnitAsSpecified) {
  struct Case {
    std::u16string text;
    QByteArray expected;
  };
  // Surrogates without a partner are encoded alone in three bytes: 0xD83D splits into the bits
  // 1101, 100000 and 111101, giving ED A0 BD. NUL becomes C0 80, so no zero byte appears in the
  // result.
  const Case cases[] = {
      {std::u16string(1, u'\0'), bytes({0xC0, 0x80})},
      {u"A", "A"},
      {u"\u00E9", bytes({0xC3, 0xA9})},
      {u"\u4E2D", bytes({0xE4, 0xB8, 0xAD})},
      {u"\xD83D\xDE00", bytes({0xF0, 0x9F, 0x98, 0x80})},
      {u"\xD83D", bytes({0xED, 0xA0, 0xBD})},                          // lone high surrogate
      {u"\xDE00\xD83D", bytes({0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD})},  // pair in wrong order
      {std::u16string(u"a\0b", 3), bytes({'a', 0xC0, 0x80, 'b'})},
  };
  for (const auto& c : cases) {
    // The explicit count carries the rows with a NUL; with -1 the text would end there.
    EXPECT_EQ(StrUtil::WideToUtf8(c.text.data(), qsizetype(c.text.size())), c.expected);
  }
}

TEST(WideToUtf8, CountLimitsAndNulTermination) {
  // A pair cut by the count is a lone surrogate.
  EXPECT_EQ(StrUtil::WideToUtf8(u"\xD83D\xDE00", 1), bytes({0xED, 0xA0, 0xBD}));
  EXPECT_EQ(StrUtil::WideToUtf8(u"abc", -1), "abc");
  EXPECT_EQ(StrUtil::WideToUtf8(u"abc", 0), QByteArray());
  EXPECT_EQ(StrUtil::WideToUtf8(nullptr, 5), QByteArray());
}

TEST(Utf8ToWide, DecodesWithCountAndNul) {
  EXPECT_EQ(StrUtil::Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87", -1), u"中文"_s);
  EXPECT_EQ(StrUtil::Utf8ToWide("abc", 2), u"ab"_s);
  EXPECT_TRUE(StrUtil::Utf8ToWide(nullptr, 3).isEmpty());
  EXPECT_TRUE(StrUtil::Utf8ToWide("abc", 0).isEmpty());
  // Invalid bytes do not stop decoding.
  EXPECT_EQ(StrUtil::Utf8ToWide(bytes({'a', 0xFF, 'b'})), u"a\uFFFDb"_s);
  const QString round = u"x\U0001F600y\u4E2D"_s;
  EXPECT_EQ(StrUtil::Utf8ToWide(StrUtil::WideToUtf8(round)), round);
}

TEST(CodePage936, ConvertsBothWays) {
  QString wide;
  EXPECT_TRUE(StrUtil::AnsiToWide(wide, bytes({'a', 0xD6, 0xD0, 0xB9, 0xFA, 'z'})));
  EXPECT_EQ(wide, u"a中国z"_s);
  QByteArray narrow;
  EXPECT_TRUE(StrUtil::WideToAnsi(narrow, u"a中国z"_s));
  EXPECT_EQ(narrow, bytes({'a', 0xD6, 0xD0, 0xB9, 0xFA, 'z'}));
  // Characters the code page lacks become '?'.
  EXPECT_TRUE(StrUtil::WideToAnsi(narrow, u"x\U0001F600"_s));
  EXPECT_TRUE(narrow.startsWith('x'));
  // Tested loosely, as the emoji is two UTF-16 units: one mark or two would both pass.
  EXPECT_TRUE(narrow.contains('?'));
  // Empty and ASCII-only inputs succeed; a negative count stops at NUL.
  EXPECT_TRUE(StrUtil::AnsiToWide(wide, "", 0));
  EXPECT_TRUE(wide.isEmpty());
  EXPECT_TRUE(StrUtil::AnsiToWide(wide, "plain\0tail", -1));
  EXPECT_EQ(wide, u"plain"_s);
  EXPECT_TRUE(StrUtil::WideToAnsi(narrow, u"ab\0cd", -1));
  EXPECT_EQ(narrow, "ab");
}

TEST(CodePage936, TruncatedDoubleByteIsNotLost) {
  QString wide;
  EXPECT_TRUE(StrUtil::AnsiToWide(wide, bytes({'a', 0xD6})));
  // The lead byte without its trail byte still yields one character; which one is left open.
  EXPECT_EQ(wide.size(), 2);
  EXPECT_EQ(wide[0], u'a');
}

TEST(SystemAnsiToWide, AsciiAndNull) {
  QString wide = u"old"_s;
  EXPECT_TRUE(StrUtil::SystemAnsiToWide(wide, "0a1B"));
  EXPECT_EQ(wide, u"0a1B"_s);
  EXPECT_TRUE(StrUtil::SystemAnsiToWide(wide, nullptr));
  EXPECT_TRUE(wide.isEmpty());
}

struct NumberCase {
  const char16_t* text;
  bool ok;
  long long value;
};

TEST(NumberParsing, StrToIntW) {
  // Zeros before the sign are skipped, so 0-5 reads as -5. Parsing stops at the first character
  // that does not fit and keeps what it has, 12 for 12x. Blanks alone succeed with 0, but an empty
  // string fails.
  const NumberCase cases[] = {
      {u"  007  ", true, 7},
      {u"12x", false, 12},
      {u"-12", true, -12},
      {u"0-5", true, -5},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", false, -2147483648ll},  // magnitude out of range
      {u"+", true, 0},
      {u"  ", true, 0},
      {u"", false, 0},
      {u"\t1\r\n", true, 1},
      {u"1 2", false, 1},
      {u"--1", false, 0},
  };
  for (const auto& c : cases) {
    LONG out = 99;
    EXPECT_EQ(StrUtil::StrToIntW(c.text, out), c.ok) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(out, c.value) << QString::fromUtf16(c.text).toStdString();
  }
  LONG out = 5;
  EXPECT_FALSE(StrUtil::StrToIntW(static_cast<const char16_t*>(nullptr), out));
  EXPECT_EQ(out, 0);
}

TEST(NumberParsing, UnsignedAndHexAndInt64) {
  // Overflow gives 0 here, where the signed parser above keeps the value it reached.
  const NumberCase uintCases[] = {
      {u"  007  ", true, 7},     {u"4294967295", true, 4294967295ll},
      {u"4294967296", false, 0}, {u"-1", false, 0},
      {u"+5", true, 5},          {u"0 0 7", true, 7},  // zeros and spaces mix before the digits
  };
  for (const auto& c : uintCases) {
    DWORD out = 99;
    EXPECT_EQ(StrUtil::StrToUIntW(c.text, out), c.ok) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(out, DWORD(c.value)) << QString::fromUtf16(c.text).toStdString();
  }
  // The prefix must be a lower-case 0x, though the digits may be of either case.
  const NumberCase hexCases[] = {
      {u"0x1F", true, 31},      {u"0X1F", false, 0},  {u"1f", true, 31}, {u" ffffffff ", true, 0xFFFFFFFFll},
      {u"100000000", false, 0}, {u"0x00a", true, 10}, {u"0", true, 0},   {u"g", false, 0},
  };
  for (const auto& c : hexCases) {
    DWORD out = 99;
    EXPECT_EQ(StrUtil::HexStrToUIntW(c.text, out), c.ok) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(out, DWORD(c.value)) << QString::fromUtf16(c.text).toStdString();
  }
  INT64 big = 0;
  EXPECT_TRUE(StrUtil::StrToInt64W(u"-9223372036854775807", big));
  EXPECT_EQ(big, -9223372036854775807ll);
  EXPECT_FALSE(StrUtil::StrToInt64W(u"9223372036854775808", big));
  EXPECT_FALSE(StrUtil::StrToInt64W(u"0-5", big));  // zeros are not skipped here
}

TEST(NumberParsing, NarrowParsers) {
  LONG i = 0;
  // Unlike StrToIntW, the narrow parser does not skip zeros before a sign.
  EXPECT_FALSE(StrUtil::StrToIntA("0-5", i));
  EXPECT_TRUE(StrUtil::StrToIntA(" -42 ", i));
  EXPECT_EQ(i, -42);
  DWORD u = 0;
  EXPECT_FALSE(StrUtil::StrToUIntA("-1", u));
  EXPECT_TRUE(StrUtil::StrToUIntA("4294967295", u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(StrUtil::UIntToStrA(4294967295u), "4294967295");
}

TEST(SplitHostPort, Table) {
  struct Case {
    QString text;
    bool ok;
    QString host;
    WORD port;
  };
  // Ports 0 and 65535 are refused. The range is checked before narrowing to WORD: 65537 wraps to
  // 1, a valid port, and still fails. The first colon splits, so a:b:1 gives host a and a port
  // text starting with b, which reads as 0.
  const Case cases[] = {
      {u"host:80abc"_s, true, u"host"_s, 80},    {u"host:65535"_s, false, u"host"_s, 65535},
      {u"host:65534"_s, true, u"host"_s, 65534}, {u"host:0"_s, false, u"host"_s, 0},
      {u"host:65537"_s, false, u"host"_s, 1},    {u"a:b:1"_s, false, u"a"_s, 0},
  };
  for (const auto& c : cases) {
    QString host;
    WORD port = 7;
    EXPECT_EQ(StrUtil::SplitHostPort(c.text, host, port), c.ok) << c.text.toStdString();
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port) << c.text.toStdString();
  }
  QString host = u"keep"_s;
  WORD port = 7;
  // Without a colon neither out is touched, whereas a bad port still writes both.
  EXPECT_FALSE(StrUtil::SplitHostPort(u"nocolon"_s, host, port));
  EXPECT_EQ(host, u"keep"_s);
  EXPECT_EQ(port, 7);
}

TEST(Format, WideAndNarrow) {
  // %ls takes char16_t text here; the C library's own %ls expects wchar_t, which is 32 bits wide
  // on Linux.
  EXPECT_EQ(StrUtil::Format("%d-%ls", 5, u"中"), u"5-中"_s);
  EXPECT_EQ(StrUtil::FormatA("%lu/%s", 7ul, "x"), "7/x");
}

}  // namespace
