// Waiting on what the client shows.
#include <gtest/gtest.h>

#include "support/client_process.h"

namespace e2e {
namespace {

// A state shown only for a moment (a frame of a flashing icon) counts once it was seen; a
// client that is not running ends the wait at the first look.
TEST(ClientProcessTest, AWaitAnswersWhatItLastSaw) {
  ClientProcess client;
  int looks = 0;
  EXPECT_TRUE(client.waitUntil([&] { return ++looks == 1; }));
  EXPECT_EQ(looks, 1);
  EXPECT_FALSE(client.waitUntil([] { return false; }));
}

}  // namespace
}  // namespace e2e
