/*
 * Checks that processes are found by program file name, using this test's own process as the one
 * sure to be running.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>

#include "port/local_server.h"
#include "port/process_find.h"
#include "port/process_info.h"

TEST(ProcessFind, FindsThisProgramAndNothingForAnUnknownName) {
  const QString self = QFileInfo(port::ProgramFilePath()).fileName();
  const auto found = port::FindProcessesByProgram(self);
  EXPECT_NE(std::find(found.begin(), found.end(), port::GetCurrentProcessId()), found.end());
  EXPECT_TRUE(port::FindProcessesByProgram(QStringLiteral("no-such-program-zv")).empty());
  // An empty name must match nothing, not every process.
  EXPECT_TRUE(port::FindProcessesByProgram(QString()).empty());
}
