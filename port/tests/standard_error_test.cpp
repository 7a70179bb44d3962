#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "port/standard_error.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A library's own notice, printed with stdio or written plainly, by the calling thread or
// another, is taken aside; standard error is the same file afterwards, and a call that writes
// nothing gives nothing.
TEST(StandardError, WhatACallWritesIsTakenAsideAndTheTerminalComesBack) {
  struct stat before {};
  ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
  const QByteArray written = port::CaptureStandardError([] {
    std::fprintf(stderr, "warning: %s\n", "The VAD has been replaced by a hack");
    std::thread([] { EXPECT_EQ(write(STDERR_FILENO, "from a thread\n", 14), 14); }).join();
  });
  EXPECT_EQ(written, QByteArray("warning: The VAD has been replaced by a hack\nfrom a thread\n"));
  struct stat after {};
  ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
  EXPECT_TRUE(SameFile(before, after));
  EXPECT_EQ(port::CaptureStandardError([] {}), QByteArray());
}

}  // namespace
