#include <gtest/gtest.h>

#include <QFileInfo>

#include "port/process_info.h"

TEST(ProcessInfo, DescribesTheRunningProgram) {
  const QString program = port::programFilePath();
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_FALSE(port::processArguments().isEmpty());
  EXPECT_LT(port::processElapsedMs(), 24u * 3600 * 1000);

  // A function of this program lies in the program file; one of the C library does not.
  std::uintptr_t offset = 0;
  EXPECT_EQ(port::moduleFileOfAddress(reinterpret_cast<const void*>(&port::programFilePath), &offset).isEmpty(), false);
  EXPECT_GT(offset, 0u);
  EXPECT_TRUE(port::moduleFileOfAddress(nullptr).isEmpty());

  // "malloc" is exported by the C library, not by the program.
  EXPECT_FALSE(port::programExportsSymbol("malloc"));
  EXPECT_FALSE(port::programExportsSymbol("no_such_symbol_anywhere"));

  const auto first = port::performanceCounter();
  EXPECT_GE(port::performanceCounter(), first);
}
