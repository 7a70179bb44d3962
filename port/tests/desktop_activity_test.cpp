/*
 * Checks that the process-wide desktop source can be swapped and restored, and what the built-in
 * one answers without a display.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "port/desktop_activity.h"

namespace {

class FixedDesktop final : public port::DesktopActivity {
 public:
  bool IdleMilliseconds(DWORD* idle) override {
    *idle = 1234;
    return true;
  }
  bool IsScreenLocked() override { return true; }
  bool ActiveFullScreenWindow(port::FullScreenWindow*) override { return false; }
};

TEST(DesktopActivity, ReplacementIsUsedUntilRestored) {
  FixedDesktop fixed;
  EXPECT_EQ(port::ReplaceDesktopActivity(&fixed), nullptr);
  DWORD idle = 0;
  EXPECT_TRUE(port::CurrentDesktopActivity().IdleMilliseconds(&idle));
  EXPECT_EQ(idle, 1234u);
  EXPECT_TRUE(port::CurrentDesktopActivity().IsScreenLocked());
  // The call returns the previous replacement, and null brings back the default. This has to
  // happen before fixed goes out of scope, or the global would point at a dead object.
  EXPECT_EQ(port::ReplaceDesktopActivity(nullptr), &fixed);
  EXPECT_NE(&port::CurrentDesktopActivity(), &fixed);
}

TEST(DesktopActivity, WithoutADisplayEveryAnswerIsUnknown) {
  ::unsetenv("DISPLAY");
  port::DesktopActivity& desktop = port::CurrentDesktopActivity();
  DWORD idle = 77;
  EXPECT_FALSE(desktop.IdleMilliseconds(&idle));
  // A failed query leaves the caller's value untouched.
  EXPECT_EQ(idle, 77u);
  port::FullScreenWindow window;
  EXPECT_FALSE(desktop.ActiveFullScreenWindow(&window));
  EXPECT_EQ(window.id, 0u);
}

}  // namespace
