// A program that ends before its upgrade finished reports a failure to whoever started it.
#include <gtest/gtest.h>

#include "unfinished_exit.h"

namespace renewkit {
namespace {

TEST(UnfinishedExit, EndsWithAFailureStatus) {
  EXPECT_NE(kUnfinishedExitStatus, 0);
  EXPECT_EXIT(EndUnfinished(), ::testing::ExitedWithCode(kUnfinishedExitStatus), "");
}

}  // namespace
}  // namespace renewkit
