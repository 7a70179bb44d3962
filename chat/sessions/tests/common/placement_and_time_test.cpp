// The pure parts of the common part: where a new window goes and the time of a header line.
#include <gtest/gtest.h>

#include <optional>

#include <QDateTime>

#include "common/received_display.h"
#include "common/window_placement.h"
#include "interfaces/chat_session.h"

using namespace Qt::StringLiterals;

namespace {

using talkpane::PlaceChatWindow;

// One row of the cascade table; an unset newest stands for no chat window being open.
struct PlacementCase {
  const char* what;
  SIZE screen;
  std::optional<RECT> newest;
  LONG type;
  RECT expected;
};

// Compares all four edges, so a window of the right place but the wrong size fails too.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The step is 15 both ways, then an overhanging side wraps. From top 530 the next window would end
// at 545 + 540 = 1085, past 1080, so top drops by 1080 - 540 to 5. A discussion is 460 high but
// wraps by the same 540: 625 becomes 85. Far off, 100015 less 185 times 540 leaves 115. A screen
// no larger than the window leaves no room to wrap in, and the answer is 0, 0.
TEST(WindowPlacement, CascadesFromTheNewestWindowAndWrapsAtTheEdges) {
  const SIZE full{1920, 1080};
  const PlacementCase cases[] = {
      {"first window centred", full, std::nullopt, kChatSessionBuddy, {640, 270, 1280, 810}},
      {"first discussion also 640x540", full, std::nullopt, kChatSessionDiscussion, {640, 270, 1280, 810}},
      {"next one 15/15 further", full, RECT{640, 270, 1280, 810}, kChatSessionTemp, {655, 285, 1295, 825}},
      {"discussion 745x460", full, RECT{640, 270, 1280, 810}, kChatSessionDiscussion, {655, 285, 1400, 745}},
      {"bottom wraps up by cy-540", full, RECT{100, 530, 740, 1070}, kChatSessionBuddy, {115, 5, 755, 545}},
      {"right wraps left by cx-640", full, RECT{1270, 100, 1910, 640}, kChatSessionBuddy, {5, 115, 645, 655}},
      {"discussion wraps by the 540 step",
       full,
       RECT{100, 610, 845, 1070},
       kChatSessionDiscussion,
       {115, 85, 860, 545}},
      {"far off wraps in one go", full, RECT{100, 100000, 740, 100540}, kChatSessionBuddy, {115, 115, 755, 655}},
      {"screen of exactly 640x540", SIZE{640, 540}, RECT{0, 0, 640, 540}, kChatSessionBuddy, {0, 0, 640, 540}},
      {"screen smaller than the window", SIZE{600, 400}, RECT{10, 10, 650, 550}, kChatSessionBuddy, {0, 0, 640, 540}},
      {"small screen, discussion", SIZE{600, 400}, RECT{10, 10, 650, 550}, kChatSessionDiscussion, {0, 0, 745, 460}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An unset newest is passed as a null pointer, which makes the window centred.
    const RECT placed = PlaceChatWindow(c.screen, c.newest ? &*c.newest : nullptr, c.type);
    EXPECT_TRUE(placed == c.expected) << placed.left << ',' << placed.top << ',' << placed.right << ','
                                      << placed.bottom;
  }
}

// The group window is 580x550: (1920 - 580) / 2 = 670 and (1080 - 550) / 2 = 265.
TEST(WindowPlacement, GroupWindowIsCentred) {
  const RECT placed = talkpane::PlaceGroupWindow(SIZE{1920, 1080});
  EXPECT_TRUE(placed == (RECT{670, 265, 1250, 815}));
}

// Takes the clock time as local time, so the expected texts don't depend on the time zone of the
// machine.
INT64 localSeconds(int year, int month, int day, int hour, int minute, int second) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// Only the day of the month decides: 15 January seen on 15 March shows the clock alone, while one
// second across the year's end brings the date.
TEST(HeaderTime, OnlyTheClockOnTheSameDayOfTheMonthElseTheDateToo) {
  struct Case {
    const char* what;
    INT64 message;
    INT64 now;
    QString expected;
  } const cases[] = {
      {"same day", localSeconds(2026, 3, 31, 9, 5, 7), localSeconds(2026, 3, 31, 23, 0, 0), u" 09:05:07\r\n"_s},
      {"next day (month end)", localSeconds(2026, 3, 31, 9, 5, 7), localSeconds(2026, 4, 1, 0, 0, 1),
       u" 2026-03-31 09:05:07\r\n"_s},
      {"same day of another month", localSeconds(2026, 1, 15, 8, 0, 0), localSeconds(2026, 3, 15, 12, 0, 0),
       u" 08:00:00\r\n"_s},
      {"year turn", localSeconds(2025, 12, 31, 23, 59, 59), localSeconds(2026, 1, 1, 0, 0, 0),
       u" 2025-12-31 23:59:59\r\n"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(talkpane::FormatHeaderTime(c.message, c.now), c.expected);
  }
}

}  // namespace
