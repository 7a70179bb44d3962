/*
 * Checks the conversion of seconds since 1970 into a date with the time of day cleared, including
 * negative and unconvertible values.
 */
#include <gtest/gtest.h>

#include "services/seconds_to_date.h"

namespace {

TEST(SecondsToDate, Table) {
  struct Case {
    INT64 seconds;
    int day, month, year;
  };
  // Months count from 0, but years are full years. -1 second divides to day 0, giving 1 January
  // 1970, while -86400 gives day -1.
  const Case cases[] = {
      {0, 1, 0, 1970},
      {86399, 1, 0, 1970},
      {86400, 2, 0, 1970},
      {1234567890, 13, 1, 2009},  // 2009-02-13 23:31:30
      {1234483200, 13, 1, 2009},  // its first second
      {-1, 1, 0, 1970},           // truncation toward zero
      {-86400, 31, 11, 1969},
      {951782400, 29, 1, 2000},                            // leap day
      {253402300799LL, 31, 11, 9999},                      // last second of 9999-12-31
      {253402300800LL, -1, -2, -1},                        // past the convertible range
      {-62135596800LL - 86400LL * 365 * 100, -1, -2, -1},  // before the year 100
  };
  for (const Case& c : cases) {
    std::tm out{};
    // A nonzero hour shows that the conversion clears it.
    out.tm_hour = 7;
    EXPECT_EQ(TimeUtil::SecondsToDate(&out, c.seconds), &out);
    EXPECT_EQ(out.tm_mday, c.day) << c.seconds;
    EXPECT_EQ(out.tm_mon, c.month) << c.seconds;
    EXPECT_EQ(out.tm_year, c.year) << c.seconds;
    EXPECT_EQ(out.tm_hour, 0) << c.seconds;
  }
}

}  // namespace
