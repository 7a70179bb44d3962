/*
 * Holds the birthday helpers to tables of inputs and expected answers; ages count from the
 * server's year, so their test sets the server time before asking.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "calendar/birthday_util.h"
#include "common/time_util.h"

using namespace Qt::StringLiterals;

namespace {

using namespace homedeck;

TEST(BirthdayUtilTest, AgeCountsFromTheServerYearAndFrom1910AtTheEarliest) {
  // Mid-year, so that no time zone moves the local date into another year.
  const QDateTime mid2008(QDate(2008, 7, 1), QTime(12, 0), Qt::UTC);
  TimeUtil::SetServerTime(static_cast<DWORD>(mid2008.toSecsSinceEpoch()), false, 0);
  // Birth years before 1910 count as 1910, so 1850 and 1909 both give 2008 - 1910 = 98; years
  // after the server's give 0, not a negative age.
  struct Case {
    int birthYear;
    SHORT age;
  } const cases[] = {{1980, 28}, {2008, 0}, {1850, 98}, {1909, 98}, {2009, 0}, {3000, 0}};
  for (const Case& c : cases) EXPECT_EQ(AgeFromBirthYear(c.birthYear), c.age) << c.birthYear;
}

TEST(BirthdayUtilTest, StarSignSplitsEveryMonthAtThe21st) {
  // Day 21 already belongs to the next sign. Days from -20 to 41 still get an answer, while -21
  // and 42 give an empty name.
  struct Case {
    int month;
    int day;
    QString sign;
  } const cases[] = {
      {1, 20, u"魔蝎座"_s},  {1, 21, u"水瓶座"_s},  {6, 1, u"双子座"_s},   {6, 30, u"巨蟹座"_s},
      {12, 31, u"魔蝎座"_s}, {12, 41, u"魔蝎座"_s}, {3, -20, u"双鱼座"_s}, {3, 0, u"双鱼座"_s},
      {13, 1, QString()},    {0, 1, QString()},     {5, 42, QString()},    {5, -21, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(StarSignName(c.month, c.day), c.sign) << c.month << '/' << c.day;
}

TEST(BirthdayUtilTest, AnimalFollowsTheTwelveYearCycleFrom1900) {
  // The remainder of (year - 1900) by 12 picks the animal: 2010 gives 110 % 12 = 2. Before 1900,
  // whole cycles still answer (1888 gives 0), but 1899 leaves -1 and gives an empty name.
  struct Case {
    int year;
    QString animal;
  } const cases[] = {{1900, u"鼠"_s}, {2008, u"鼠"_s},   {1888, u"鼠"_s},  {1911, u"猪"_s},
                     {2010, u"虎"_s}, {1899, QString()}, {1870, QString()}};
  for (const Case& c : cases) EXPECT_EQ(ZodiacAnimalName(c.year), c.animal) << c.year;
}

TEST(BirthdayUtilTest, CalendarChecks) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2008));
  EXPECT_FALSE(IsLeapYear(2009));
  // A month outside 1 to 12 is answered with 31 days.
  struct Case {
    int month;
    int year;
    int days;
  } const cases[] = {{2, 2000, 29},  {2, 1900, 28},  {2, 2008, 29}, {4, 2001, 30},
                     {11, 2001, 30}, {12, 2001, 31}, {0, 2001, 31}, {13, 2001, 31}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << '/' << c.year;
}

}  // namespace
