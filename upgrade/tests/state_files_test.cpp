/*
 * Sends state files and version lists through a temporary folder and checks what comes back:
 * records, their order and the text beside them. A state is written by WriteState and read by
 * ReadState; a version list is built by VersionListBytes and read by ReadVersionList, with one key
 * throughout. Damaged or missing files are made by hand. The lists handed to the readers often
 * hold a record already, so that an empty result proves the reader cleared them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "renewkit/des_cipher.h"
#include "state_files.h"
#include "testing/upgrade/package_builder.h"

namespace renewkit {
namespace {

CModuleInfo module(const QString& name, qint32 size, qint32 install, qint32 state, qint32 download) {
  CModuleInfo m;
  m.name = name;
  m.installFolder = QStringLiteral("\\plugins");
  m.isCompress = QStringLiteral("1");
  m.version = QStringLiteral("1.2.3");
  m.text5 = QStringLiteral("甲");
  m.describe = QStringLiteral("说明");
  m.downAddress = QStringLiteral("https://host/x/") + name;
  m.targetPath = QStringLiteral("/w/") + name;
  m.localPath = QStringLiteral("/d/") + name;
  m.size = size;
  m.installPending = install;
  m.downloadState = state;
  m.downloadPending = download;
  return m;
}

class StateFiles : public ::testing::Test {
 protected:
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
  // Opening with WriteOnly truncates, so a name can be reused. The QFile closes on return, which
  // puts the bytes on disk before a reader opens the path.
  void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir m_dir;
};

TEST_F(StateFiles, StateRoundTripKeepsRecordsAndOrder) {
  // The names are out of alphabetical order, so a sorted result would fail, and the size of -1
  // must keep its sign.
  const ModuleList modules = {module(QStringLiteral("b.so"), 10, 1, 1, 0), module(QStringLiteral("a.so"), -1, 0, 3, 1)};
  const QString text = QStringLiteral("版本 8.1");
  ASSERT_TRUE(WriteState(modules, path("RKVersion.dat"), &text, testing_upgrade::kShippedKey));
  QFile file(path("RKVersion.dat"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The unencrypted header takes 32 bytes: 17 of marker, then 15 zero bytes.
  EXPECT_EQ(bytes.left(17), QByteArray("myrenewkitupd_ver"));
  EXPECT_EQ(bytes.mid(17, 15), QByteArray(15, '\0'));
  ModuleList read;
  QString readText;
  ASSERT_TRUE(ReadState(read, path("RKVersion.dat"), &readText, testing_upgrade::kShippedKey));
  EXPECT_EQ(read, modules);
  EXPECT_EQ(readText, text);
}

TEST_F(StateFiles, MissingFileIsAnEmptyStateAndDamagedFilesFail) {
  ModuleList read = {module(QStringLiteral("old"), 0, 0, 0, 0)};
  EXPECT_TRUE(ReadState(read, path("none.dat"), nullptr, testing_upgrade::kShippedKey));
  EXPECT_TRUE(read.isEmpty());

  QByteArray header("myrenewkitupd_ver");
  header.append(15, '\0');
  // An envelope whose list claims more records than its data holds.
  QByteArray body(4, '\0');
  body[0] = char(0xff);
  body[1] = char(0xff);
  const QByteArray overCount = header + SealEnvelope(body, testing_upgrade::kShippedKey);
  // A record whose text has no terminator.
  QByteArray cut(4, '\0');
  // The count is one here, so the refusal has to come from the record's text and not from the
  // count.
  cut[0] = 1;
  cut += QByteArray(40, 'a');
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"wrong marker",
       QByteArray("myrenewkitupd_vex") + QByteArray(15, '\0') + SealEnvelope("x", testing_upgrade::kShippedKey)},
      {"short header", QByteArray("myrenewkit")},
      {"envelope not whole blocks", header + QByteArray(5, 'z')},
      {"count beyond the data", overCount},
      {"text without end", header + SealEnvelope(cut, testing_upgrade::kShippedKey)},
  };
  for (const auto& c : cases) {
    write(path("bad.dat"), c.bytes);
    // Refilled for each case, since the previous failure has left the list empty.
    read = {module(QStringLiteral("old"), 0, 0, 0, 0)};
    EXPECT_FALSE(ReadState(read, path("bad.dat"), nullptr, testing_upgrade::kShippedKey)) << c.what;
    EXPECT_TRUE(read.isEmpty()) << c.what;
  }
}

TEST_F(StateFiles, VersionListCarriesTextAndRecords) {
  const ModuleList modules = {module(QStringLiteral("zv"), 0, 1, 0, 1)};
  write(path("Renewkit.zip"),
        testing_upgrade::VersionListBytes(QStringLiteral("8.2"), modules, testing_upgrade::kShippedKey));
  QString text;
  ModuleList read;
  ASSERT_TRUE(ReadVersionList(path("Renewkit.zip"), text, read, testing_upgrade::kShippedKey));
  EXPECT_EQ(text, QStringLiteral("8.2"));
  EXPECT_EQ(read, modules);

  // The variable text still holds "8.2" from the read above, so an empty value shows that it was
  // overwritten.
  write(path("empty-text.zip"), testing_upgrade::VersionListBytes(QString(), modules, testing_upgrade::kShippedKey));
  ASSERT_TRUE(ReadVersionList(path("empty-text.zip"), text, read, testing_upgrade::kShippedKey));
  EXPECT_TRUE(text.isEmpty());
  ASSERT_TRUE(WriteVersionText(path("RKVersion.tag"), text));
  EXPECT_EQ(QFileInfo(path("RKVersion.tag")).size(), 0);

  // A file of no bytes counts as a valid list without records, unlike the garbage below.
  write(path("empty.zip"), QByteArray());
  EXPECT_TRUE(ReadVersionList(path("empty.zip"), text, read, testing_upgrade::kShippedKey));
  EXPECT_TRUE(read.isEmpty());
  // 24 bytes make three whole 8-byte DES blocks, so the length alone gives no reason to refuse
  // them.
  write(path("garbage.zip"), QByteArray(24, 'q'));
  EXPECT_FALSE(ReadVersionList(path("garbage.zip"), text, read, testing_upgrade::kShippedKey));
}

}  // namespace
}  // namespace renewkit
