// Where a widened main window goes and which native window "/handle" names.
#include <gtest/gtest.h>

#include "manager/window_rules.h"

using namespace Qt::StringLiterals;

namespace {

// Runs two tables of cases, one against homedeck::WidenedWindowRect and one against
// homedeck::HandleArgument. The first works on plain rectangles and a screen width, the second on
// a list of arguments, so no real window is opened. SCOPED_TRACE puts the case at hand into a
// failure message, and EXPECT lets the later rows run after a failure.
TEST(WidenedWindowRect, StaysOnTheScreen) {
  constexpr LONG screen = 1000;
  struct Case {
    const char* name;
    RECT window;
    LONG pixels;
    RECT widened;
  };
  // In the third case 400 + 595 = 995 would come within 10 of 1000, so the right edge is put at
  // 989 and left becomes 989 - 895 = 94. In the fourth the window already ends at 995, so it goes
  // to 1000 and left becomes 1000 - 415 = 585.
  const Case cases[] = {
      {"room to spare", {100, 50, 400, 550}, 200, {100, 50, 600, 550}},
      {"new edge exactly 10 inside", {100, 50, 400, 550}, 590, {100, 50, 990, 550}},
      {"would come within 10: ends 11 inside", {100, 50, 400, 550}, 595, {94, 50, 989, 550}},
      {"edge 5 inside: ends on the screen edge", {600, 50, 995, 550}, 20, {585, 50, 1000, 550}},
      {"edge 10 inside, still fits", {600, 50, 990, 550}, 10, {600, 50, 1000, 550}},
      {"already past the edge", {700, 50, 1100, 550}, 20, {580, 50, 1000, 550}},
      {"narrowing", {100, 50, 400, 550}, -50, {100, 50, 350, 550}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT r = homedeck::WidenedWindowRect(c.window, c.pixels, screen);
    EXPECT_EQ(r.left, c.widened.left);
    EXPECT_EQ(r.top, c.widened.top);
    EXPECT_EQ(r.right, c.widened.right);
    EXPECT_EQ(r.bottom, c.widened.bottom);
    // The width always grows by the pixels asked for.
    EXPECT_EQ(r.right - r.left, c.window.right - c.window.left + c.pixels);
  }
}

TEST(HandleArgument, ReadsTheNumberAfterTheFirstOption) {
  struct Case {
    QStringList arguments;
    quintptr handle;
  };
  // A result of 0 means that no handle was named. The option matches in either case, digits are
  // read up to the first other character, and a negative or overflowing number counts as none.
  const Case cases[] = {
      {{u"zv"_s}, 0},
      {{u"zv"_s, u"/handle"_s, u"4242"_s}, 4242},
      {{u"zv"_s, u"/HaNdLe"_s, u"  +0042"_s}, 42},
      {{u"zv"_s, u"/account"_s, u"a"_s, u"/handle"_s, u"7x"_s}, 7},
      {{u"zv"_s, u"/handle"_s, u"1"_s, u"/handle"_s, u"2"_s}, 1},
      {{u"zv"_s, u"/handle"_s}, 0},
      {{u"zv"_s, u"/handle"_s, u"-5"_s}, 0},
      {{u"zv"_s, u"/handle"_s, u"window"_s}, 0},
      {{u"zv"_s, u"/handle"_s, u"99999999999999999999999"_s}, 0},
      {{u"/handle"_s, u"5"_s}, 0},  // the program's own name is no option
      {{u"zv"_s, u"/handles"_s, u"5"_s}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    EXPECT_EQ(homedeck::HandleArgument(c.arguments), c.handle);
  }
}

}  // namespace
