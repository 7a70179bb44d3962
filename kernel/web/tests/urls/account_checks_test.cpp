// Account checks, text cleaning and the double-byte cut, as tables of cases.
#include <gtest/gtest.h>

#include "kernel/web/misc_util_kernel.h"
#include "mbcs_cut.h"

using namespace Qt::StringLiterals;
using namespace MiscUtilKernel;

namespace {

// The text is trimmed first. Result 0 accepts it, 1 means a character that is not a digit, 2 an
// empty or overlong text, and 3 a number that is zero or doesn't fit a DWORD. So 4294967295
// passes, 4294967296 gives 3, and twelve digits give 2 before their value matters.
TEST(AccountChecks, NumericAccount) {
  const struct {
    QString text;
    int expected;
  } cases[] = {
      {u" 10001 "_s, 0},    {u""_s, 2},           {u"   "_s, 2},         {u"123456789012"_s, 2},
      {u"12a"_s, 1},        {u"000"_s, 3},        {u"10"_s, 0},          {u"4294967295"_s, 0},
      {u"4294967296"_s, 3}, {u"3000000000"_s, 0}, {u"99999999999"_s, 3}, {u"-5"_s, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckNumericAccount(c.text), c.expected) << c.text.toStdString();
}

TEST(AccountChecks, EmailAndValidAccount) {
  const struct {
    QString text;
    BOOL email;
    BOOL valid;
  } cases[] = {
      {u"a.b-c_d@mail1.example"_s, TRUE, TRUE},
      {u"User@Example.COM"_s, TRUE, TRUE},
      {u"a@b."_s, FALSE, FALSE},
      {u"-ab@c.de"_s, FALSE, FALSE},
      {u"ab@c..de"_s, FALSE, FALSE},
      {u"abc@de."_s, FALSE, FALSE},
      {u"abc@defg"_s, FALSE, FALSE},
      {u"ab@c@d.e"_s, FALSE, FALSE},
      {u"@abc.de"_s, FALSE, FALSE},
      {u"ab+c@d.ef"_s, FALSE, FALSE},
      {u"abc@d_e.fg"_s, FALSE, FALSE},
      {u"10"_s, FALSE, TRUE},
      {u"0"_s, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsEmailAddress(c.text), c.email) << c.text.toStdString();
    // An account is valid as an e-mail address or as a number: "10" passes only as a number, and
    // "0" as neither.
    EXPECT_EQ(IsValidAccount(c.text), c.valid) << c.text.toStdString();
  }
}

TEST(AccountChecks, DigitString) {
  // Four digits are too few; five are enough once the spaces are trimmed.
  EXPECT_FALSE(IsDigitString(u"1234"_s));
  EXPECT_TRUE(IsDigitString(u" 12345 "_s));
  EXPECT_FALSE(IsDigitString(u"1234a"_s));
}

TEST(AccountChecks, StripControlCharsKeepsOtherCharacters) {
  // U+4EB4 and U+00E4 share low bytes with removable characters and must stay.
  QString text = u"a\tb\rc\nd\u00B4e\u4EB4\u00E4\u0007f"_s;
  StripControlChars(text);
  EXPECT_EQ(text, u"abcde\u4EB4\u00E4f"_s);
}

TEST(AccountChecks, MbcsCutNeverSplitsACharacter) {
  // Two double-byte characters with an "a" between them, so cuts are possible at 0, 2, 3 and 5. A
  // limit of 4 falls inside the last pair and moves back to 3; a limit of 9 stops at the length,
  // 5.
  const BYTE text[] = {0xD6, 0xD0, 'a', 0xB9, 0xFA};
  const struct {
    int length;
    int limit;
    int expected;
  } cases[] = {{3, 1, 0}, {3, 2, 2}, {3, 3, 3}, {3, 0, 0}, {5, 4, 3}, {5, 5, 5}, {5, 9, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(GetMbcsCutLength(text, c.length, c.limit), c.expected) << c.length << "/" << c.limit;
}

}  // namespace
