/*
 * Checks that a code address leads back to the file it was loaded from, be it the program or a
 * shared library, and that null gives an empty path.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "port/module.h"
#include "port/module_path.h"

namespace {

int localFunction() { return 1; }

TEST(ModulePath, ProgramAndLibrary) {
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  EXPECT_EQ(port::ModuleFileOf(reinterpret_cast<const void*>(&localFunction)), program);
  const QString library = port::ModuleFileOf(reinterpret_cast<const void*>(&port::ProgramFolder));
  EXPECT_TRUE(library.endsWith(QStringLiteral("libzvport.so"))) << library.toStdString();
  EXPECT_TRUE(port::ModuleFileOf(nullptr).isEmpty());
}

}  // namespace
