#include <gtest/gtest.h>

#include "recorder/picture_pace.h"

namespace clipvault {
namespace {

TEST(PicturePace, OnePicturePerIntervalMissedOnesMadeUpLongStallsCapped) {
  struct Case {
    std::int64_t elapsedMs, accounted, due;
  };
  const Case cases[] = {
      {0, 0, 0},         // nothing before the first interval has passed
      {199, 0, 0},       //
      {200, 0, 1},       // on time
      {230, 1, 0},       // a wake-up just after a push: nothing new is due
      {650, 1, 2},       // woke late: the two missed intervals are made up
      {1000, 5, 0},      //
      {60'000, 10, 5},   // a long stall: only the last few are made up
      {60'000, 300, 0},  // all accounted already
  };
  for (const Case& c : cases)
    EXPECT_EQ(PicturesDue(c.elapsedMs, c.accounted, 200), c.due)
        << c.elapsedMs << " ms, " << c.accounted << " accounted";
}

}  // namespace
}  // namespace clipvault
