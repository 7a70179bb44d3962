#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "port/module.h"
#include "port/module_path.h"

namespace {

int localFunction() { return 1; }

TEST(ModulePath, ProgramAndLibrary) {
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  EXPECT_EQ(port::moduleFileOf(reinterpret_cast<const void*>(&localFunction)), program);
  const QString library = port::moduleFileOf(reinterpret_cast<const void*>(&port::programFolder));
  EXPECT_TRUE(library.endsWith(QStringLiteral("libzvport.so"))) << library.toStdString();
  EXPECT_TRUE(port::moduleFileOf(nullptr).isEmpty());
}

}  // namespace
