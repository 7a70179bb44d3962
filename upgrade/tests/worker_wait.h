// Runs blocking work on a thread of its own while the test's event loop serves the fakes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "testing/event_loop.h"

namespace testing_upgrade {

template <class Work>
auto FinishBeside(Work work) {
  auto done = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(testing_support::runUntil(
      [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000));
  return done.get();
}

}  // namespace testing_upgrade
