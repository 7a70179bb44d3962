// Installing one module over the file that is there: the new file takes the old one's place
// whole, or the old one stays as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "module_installer.h"

namespace renewkit {
namespace {

class ModuleInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("inst/bin"))));
    m_folders = UpgradeFolders::ForProgram(ownFile(), m_dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(QDir().mkpath(m_folders.Download()));
  }

  QString ownFile() const { return m_dir.filePath(QStringLiteral("inst/bin/renewkit")); }
  QString installed() const { return m_folders.installRoot + QStringLiteral("/libzvport.so"); }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // The downloaded module "libzvport.so", to be installed into the install root.
  CModuleInfo downloaded(const QByteArray& bytes) {
    CModuleInfo module;
    module.name = QStringLiteral("libzvport.so");
    module.isCompress = QStringLiteral("0");
    module.downAddress = QStringLiteral("https://example.test/m/libzvport.so");
    module.targetPath = m_folders.working + QStringLiteral("/libzvport.so");
    writeFile(m_folders.Download() + QStringLiteral("/libzvport.so"), bytes);
    return module;
  }

  QTemporaryDir m_dir;
  UpgradeFolders m_folders;
};

// A process that maps the library (as every running client and the host do) keeps reading the
// library it loaded: a rewrite in place would change its pages under it, or end it with SIGBUS
// where the new file is shorter.
TEST_F(ModuleInstall, AProcessThatMapsTheOldModuleKeepsItsPages) {
  const QByteArray old(64 * 1024, 'o');
  writeFile(installed(), old);
  QFile mapped(installed());
  ASSERT_TRUE(mapped.open(QIODevice::ReadOnly));
  const uchar* pages = mapped.map(0, old.size());
  ASSERT_NE(pages, nullptr);

  CModuleInfo module = downloaded(QByteArray(64 * 1024, 'n'));
  ModuleInstaller installer(m_folders, ownFile());
  installer.Begin();
  ASSERT_TRUE(installer.Install(module, false));

  EXPECT_EQ(readFile(installed()), QByteArray(64 * 1024, 'n'));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pages), old.size()), old);
  EXPECT_TRUE(installer.Garbage().isEmpty());
  (void)mapped.unmap(const_cast<uchar*>(pages));
}

// Files may grow no larger than a limit for as long as it lives, as on a disk that fills up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_signal = ::signal(SIGXFSZ, SIG_IGN);
    (void)::getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    (void)::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    (void)::setrlimit(RLIMIT_FSIZE, &m_saved);
    (void)::signal(SIGXFSZ, m_signal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  sighandler_t m_signal;
};

TEST_F(ModuleInstall, AWriteThatFailsHalfWayLeavesTheOldModuleWhole) {
  const QByteArray old(16 * 1024, 'o');
  writeFile(installed(), old);
  CModuleInfo module = downloaded(QByteArray(256 * 1024, 'n'));
  ModuleInstaller installer(m_folders, ownFile());
  installer.Begin();
  bool installedNew = true;
  {
    const FileSizeLimit full(64 * 1024);
    installedNew = installer.Install(module, false);
  }
  EXPECT_FALSE(installedNew);
  EXPECT_EQ(readFile(installed()), old);
  EXPECT_FALSE(QFile::exists(installed() + QStringLiteral(".~")));
  EXPECT_TRUE(installer.Garbage().isEmpty());
  EXPECT_EQ(QDir(m_folders.installRoot).entryList(QDir::Files), QStringList{QStringLiteral("libzvport.so")});
}

}  // namespace
}  // namespace renewkit
