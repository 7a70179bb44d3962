// Filter procedures named by "config.ini" in the data-filter folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/module_util.h"
#include "data_filter.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace {

// A library with known exports, built beside the tests.
const QString kLibraryFile = u"libCoreTestComponents.so"_s;

// Gives each test a temporary filter folder of its own and keeps the library loaded, so that the
// addresses of its exports can be compared with what the lookup returns.
class DataFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_library = port::Module::Load(port::ProgramFolder() + u'/' + kLibraryFile);
    ASSERT_TRUE(m_library);
  }
  // The folder setting is shared by the whole process and would otherwise still name a directory
  // that is deleted with the fixture.
  void TearDown() override { services::SetDataFilterFolderForTesting({}); }

  void writeConfig(const QByteArray& text) {
    QFile file(m_dir.filePath(u"config.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void copyLibraryIntoFolder() {
    ASSERT_TRUE(QFile::copy(port::ProgramFolder() + u'/' + kLibraryFile, m_dir.filePath(kLibraryFile)));
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_library;
};

TEST_F(DataFilterTest, FindsTheConfiguredProcedure) {
  copyLibraryIntoFolder();
  const QByteArray fullPath = (port::ProgramFolder() + u'/' + kLibraryFile).toUtf8();
  // The sections vary what the reader must accept: spaces around the equals sign, a key in
  // capitals and a quoted value. The last three have a missing key, an unknown export and a
  // library that does not exist.
  writeConfig("[bare]\r\ndll = " + kLibraryFile.toUtf8() + "\r\nproc=TestJournal\r\n" + "[path]\r\ndll=" + fullPath +
              "\r\nPROC=\"DllGetClassObject\"\r\n" + "[noproc]\r\ndll=" + fullPath + "\r\n" +
              "[nodll]\r\nproc=TestJournal\r\n" + "[badproc]\r\ndll=" + fullPath + "\r\nproc=NoSuchProcedure\r\n" +
              "[baddll]\r\ndll=libNoSuchFilter.so\r\nproc=TestJournal\r\n");
  services::SetDataFilterFolderForTesting(m_dir.path());

  // The bare name is the copy in the filter folder, a second copy of the library.
  void* fromFolder = ModuleUtil::GetDataFilterProc("bare");
  // Only checked for not being null: the copy in the folder is loaded as a separate library, so
  // its export has another address than the one in m_library.
  ASSERT_NE(fromFolder, nullptr);
  EXPECT_EQ(ModuleUtil::GetDataFilterProc("Bare"), fromFolder);
  // The full path names the very file that m_library loaded, so both lookups give the same
  // address.
  EXPECT_EQ(ModuleUtil::GetDataFilterProc("path"), m_library->Symbol("DllGetClassObject"));
  for (const char* refused : {"noproc", "nodll", "badproc", "baddll", "missing"})
    EXPECT_EQ(ModuleUtil::GetDataFilterProc(refused), nullptr) << refused;
  EXPECT_EQ(ModuleUtil::GetDataFilterProc(nullptr), nullptr);
}

TEST_F(DataFilterTest, AMissingConfigurationIsNotLookedForAgain) {
  services::SetDataFilterFolderForTesting(m_dir.path());
  EXPECT_EQ(ModuleUtil::GetDataFilterProc("path"), nullptr);
  writeConfig("[path]\ndll=" + (port::ProgramFolder() + u'/' + kLibraryFile).toUtf8() + "\nproc=TestJournal\n");
  // The file now names a valid procedure, but the first lookup has already settled that there is
  // no configuration for this folder.
  EXPECT_EQ(ModuleUtil::GetDataFilterProc("path"), nullptr);
}

// The name exists but cannot be read as a file, and the lookup has to answer null as it does for a
// missing one.
TEST_F(DataFilterTest, AFolderNamedLikeTheConfigurationIsNotUsable) {
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"config.ini"_s));
  services::SetDataFilterFolderForTesting(m_dir.path());
  EXPECT_EQ(ModuleUtil::GetDataFilterProc("path"), nullptr);
}

}  // namespace
