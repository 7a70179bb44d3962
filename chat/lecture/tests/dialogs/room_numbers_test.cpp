// How the room dialogs read typed numbers, and the digits-only filter of the
// microphone-order time.
#include <gtest/gtest.h>

#include <limits>

#include "dialogs/room_numbers.h"

using namespace Qt::StringLiterals;

namespace {

TEST(RoomNumbers, OnlyLeadingDigitsNotStartingWithZeroAreKept) {
  struct Case {
    QString typed;
    QString kept;
  } const cases[] = {
      {u"12a3"_s, u"12"_s}, {u"0"_s, u""_s},    {u"07"_s, u""_s}, {u"a12"_s, u""_s}, {u"9999"_s, u"9999"_s},
      {u""_s, u""_s},       {u"3 4"_s, u"3"_s}, {u"٣"_s, u""_s},  // Arabic-Indic three is no digit here
  };
  for (const Case& c : cases) EXPECT_EQ(lecture::LeadingDigits(c.typed), c.kept) << c.typed.toStdString();
}

TEST(RoomNumbers, TextsReadAsTheStandardConversionReadsThem) {
  struct Case {
    QString text;
    int number;
  } const cases[] = {
      {u""_s, 0},
      {u"abc"_s, 0},
      {u"  42x"_s, 42},
      {u"-5"_s, -5},
      {u"+7"_s, 7},
      {u"70000"_s, 70000},
      {u"99999999999999"_s, std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(lecture::TextToNumber(c.text), c.number) << c.text.toStdString();
}

}  // namespace
