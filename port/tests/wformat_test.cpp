/*
 * Checks printf-style formatting of wide text in two forms. FormatWideV takes typed arguments and
 * follows the Windows rules for widths and text; odd formats must come out as text and not touch
 * memory. FormatTexts takes a list of texts and gives no result when the format asks for something
 * else.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "port/wformat.h"

using port::FormatWideV;

TEST(WideFormat, ConversionsFollowTheSystemsConventions) {
  EXPECT_EQ(FormatWideV(u"%d|%5d|%-4d|%05d", -3, 42, 7, 9), QStringLiteral("-3|   42|7   |00009"));
  // "l" is 32-bit: a DWORD with %lu and a LONG with %ld.
  EXPECT_EQ(FormatWideV(u"%lu %ld", std::uint32_t{4000000000u}, std::int32_t{-5}), QStringLiteral("4000000000 -5"));
  // -1 shifted left by 40 is -(2^40), which does not fit 32 bits, so a size prefix that is ignored
  // would show.
  EXPECT_EQ(FormatWideV(u"%I64d %lld %I64u", std::int64_t{-1} << 40, 1LL, ~std::uint64_t{0}),
            QStringLiteral("-1099511627776 1 18446744073709551615"));
  EXPECT_EQ(FormatWideV(u"%x %08X %#x", 255u, 0xBEEFu, 16u), QStringLiteral("ff 0000BEEF 0x10"));
  // In a wide format %s takes wide text and %S narrow; the prefixes h and l settle the width
  // themselves.
  EXPECT_EQ(FormatWideV(u"%s/%S/%hs/%ls", u"宽", "narrow", "h", u"l"), QStringLiteral("宽/narrow/h/l"));
  // A precision cuts the text: .2 leaves "xy" of "xyz".
  EXPECT_EQ(FormatWideV(u"[%6s][%-4s][%.2s]", u"ab", u"c", u"xyz"), QStringLiteral("[    ab][c   ][xy]"));
  EXPECT_EQ(FormatWideV(u"%c%C", int(u'中'), int('A')), QStringLiteral("中A"));
  EXPECT_EQ(FormatWideV(u"%.2f %g", 3.14159, 0.5), QStringLiteral("3.14 0.5"));
  // The star takes its width, 3, from the arguments before the value 1.
  EXPECT_EQ(FormatWideV(u"100%% %*d", 3, 1), QStringLiteral("100%   1"));
  EXPECT_EQ(FormatWideV(u"%s", static_cast<const char16_t*>(nullptr)), QStringLiteral("(null)"));
}

TEST(WideFormat, OddFormatsNeverReadPastTheirArguments) {
  int target = 5;
  // %n gives no text and must not write through its pointer, so target keeps its 5.
  EXPECT_EQ(FormatWideV(u"a%nb", &target), QStringLiteral("ab"));
  EXPECT_EQ(target, 5);
  EXPECT_EQ(FormatWideV(u"50%"), QStringLiteral("50%"));
  EXPECT_EQ(FormatWideV(u"%y!"), QStringLiteral("%y!"));
  EXPECT_EQ(port::FormatWide(nullptr, nullptr), QString());
}

// Texts left over are fine, but a third %s for two texts, any conversion but plain %s and %%, or a
// lone percent sign gives no result.
TEST(TextFormat, TakesOnlyAsManyTextsAsItIsGiven) {
  const QStringList two{QStringLiteral("甲"), QStringLiteral("%s")};
  const struct {
    const char16_t* format;
    std::optional<QString> expected;
  } cases[] = {
      {u"%s和%s", QStringLiteral("甲和%s")},  // an argument's own percent signs stay text
      {u"只有%s", QStringLiteral("只有甲")},
      {u"100%%", QStringLiteral("100%")},
      {u"%s%s%s", std::nullopt},
      {u"%d", std::nullopt},
      {u"%5s", std::nullopt},
      {u"50%", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(port::FormatTexts(c.format, two), c.expected) << QString::fromUtf16(c.format).toStdString();
}
