#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

#include "port/process_info.h"

TEST(ProcessInfo, DescribesTheRunningProgram) {
  const QString program = port::ProgramFilePath();
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_FALSE(port::ProcessArguments().isEmpty());
  EXPECT_LT(port::ProcessElapsedMs(), 24u * 3600 * 1000);

  // A function of this program lies in the program file; one of the C library does not.
  std::uintptr_t offset = 0;
  EXPECT_EQ(port::ModuleFileOfAddress(reinterpret_cast<const void*>(&port::ProgramFilePath), &offset).isEmpty(), false);
  EXPECT_GT(offset, 0u);
  EXPECT_TRUE(port::ModuleFileOfAddress(nullptr).isEmpty());

  // "malloc" is exported by the C library, not by the program.
  EXPECT_FALSE(port::ProgramExportsSymbol("malloc"));
  EXPECT_FALSE(port::ProgramExportsSymbol("no_such_symbol_anywhere"));

  const auto first = port::PerformanceCounter();
  EXPECT_GE(port::PerformanceCounter(), first);
}

// What counts is the user whose rights the process has (the effective one), not the one who
// started it: a program started by another user but acting as root is root to the sandbox
// that refuses root.
TEST(ProcessInfo, RootMeansTheEffectiveUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  constexpr uid_t kNobody = 65534;
  const struct {
    uid_t real;
    uid_t effective;
    bool root;
  } cases[] = {{kNobody, 0, true}, {0, kNobody, false}};
  for (const auto& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setresuid(c.real, c.effective, 0) != 0) ::_exit(2);
      ::_exit(port::RunsAsRoot() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.root ? 1 : 0) << "real " << c.real << ", effective " << c.effective;
  }
}
