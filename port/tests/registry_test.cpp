/*
 * Checks the registry replacement, which keeps keys and values in one JSON file, against the rules
 * callers expect: names that ignore case, separate roots, deletion, and no needless or destructive
 * writes. The fixture points the store at a fresh temporary folder, so a test starts with nothing
 * stored. Tests act through the reg functions and then look at the file or folder itself, since
 * rewrites and files set aside do not show in the returned values.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "port/registry.h"

using namespace Qt::StringLiterals;
namespace reg = port::registry;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The sub folder does not exist yet, so the first write has to create it.
    reg::SetStorePathForTesting(m_dir.filePath(u"sub/registry.json"_s));
  }
  void TearDown() override { reg::SetStorePathForTesting({}); }
  QTemporaryDir m_dir;
};

TEST_F(RegistryTest, ValuesAndKeysCaseInsensitive) {
  using reg::Root;
  // An empty value name addresses the key's default value.
  EXPECT_FALSE(reg::Value(Root::ClassesRoot, u"CLSID\\{A}"_s, {}).has_value());
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"CLSID\\{A}"_s, {}, u"CFoo Object"_s));
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"clsid\\{a}\\InprocServer32"_s, u"ThreadingModel"_s, u"apartment"_s));
  // Forward slashes separate keys just as backslashes do.
  EXPECT_EQ(reg::Value(Root::ClassesRoot, u"CLSID/{A}"_s, {}), u"CFoo Object"_s);
  EXPECT_EQ(reg::Value(Root::ClassesRoot, u"CLSID\\{A}\\INPROCSERVER32"_s, u"threadingmodel"_s), u"apartment"_s);
  // The key keeps its first spelling, {A}, although it was later written through as {a}.
  EXPECT_EQ(reg::SubKeys(Root::ClassesRoot, u"CLSID"_s), QStringList{u"{A}"_s});
  // Roots are separate.
  EXPECT_FALSE(reg::KeyExists(Root::CurrentUser, u"CLSID"_s));
  // Replacing keeps one value.
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"CLSID\\{A}"_s, {}, u"Other"_s));
  EXPECT_EQ(reg::ValueNames(Root::ClassesRoot, u"CLSID\\{A}"_s).size(), 1);
}

// The launcher registers the same values at every start: a value that is already stored as
// it stands must not rewrite the store (each write is a flushed replacement of the file).
TEST_F(RegistryTest, StoringTheSameValueAgainLeavesTheFileAlone) {
  using reg::Root;
  const QString store = m_dir.filePath(u"sub/registry.json"_s);
  // The store is replaced by a new file at each write, so its inode tells a write.
  const auto fileId = [&] {
    // Inode 0 stands for a store that does not exist, which the check after the first writes rules
    // out.
    struct stat status {};
    return ::stat(QFile::encodeName(store).constData(), &status) == 0 ? status.st_ino : ino_t(0);
  };
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"TypeLib\\{T}\\1.0"_s, {}, u"ZV"_s));
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"TypeLib\\{T}\\1.0"_s, u"Path"_s, u"/opt/zv"_s));
  const auto written = fileId();
  ASSERT_NE(written, ino_t(0));

  struct Case {
    const char* name;
    QString valueName;
    QString text;
    bool rewrites;
  };
  // The cases run in order on one store. "/opt/zv2" is already stored when PATH comes, yet a
  // rewrite is expected, so a new spelling of the name counts as a change.
  const Case cases[] = {
      {"same default value", {}, u"ZV"_s, false},     {"same named value", u"Path"_s, u"/opt/zv"_s, false},
      {"other text", u"Path"_s, u"/opt/zv2"_s, true}, {"name in other case", u"PATH"_s, u"/opt/zv2"_s, true},
      {"new name", u"Other"_s, u"ZV"_s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = fileId();
    ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"typelib\\{t}\\1.0"_s, c.valueName, c.text));
    EXPECT_EQ(fileId() != before, c.rewrites);
    EXPECT_EQ(reg::Value(Root::ClassesRoot, u"TypeLib\\{T}\\1.0"_s, c.valueName), c.text);
  }
  // The default value, Path and Other make three; PATH replaced Path instead of adding a fourth.
  EXPECT_EQ(reg::ValueNames(Root::ClassesRoot, u"TypeLib\\{T}\\1.0"_s).size(), 3);
}

TEST_F(RegistryTest, DeleteTreeAndValue) {
  using reg::Root;
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"A\\B\\C"_s, u"v"_s, u"1"_s));
  ASSERT_TRUE(reg::SetValue(Root::ClassesRoot, u"A\\D"_s, u"v"_s, u"2"_s));
  // This removes B along with C below it, while the sibling D stays.
  ASSERT_TRUE(reg::DeleteTree(Root::ClassesRoot, u"a\\b"_s));
  EXPECT_FALSE(reg::KeyExists(Root::ClassesRoot, u"A\\B\\C"_s));
  EXPECT_EQ(reg::Value(Root::ClassesRoot, u"A\\D"_s, u"v"_s), u"2"_s);
  // Deleting what is not there counts as success.
  EXPECT_TRUE(reg::DeleteTree(Root::ClassesRoot, u"missing\\key"_s));
  ASSERT_TRUE(reg::DeleteValue(Root::ClassesRoot, u"A\\D"_s, u"V"_s));
  EXPECT_FALSE(reg::Value(Root::ClassesRoot, u"A\\D"_s, u"v"_s).has_value());
  // A key outlives its last value.
  EXPECT_TRUE(reg::KeyExists(Root::ClassesRoot, u"A\\D"_s));
  EXPECT_FALSE(reg::DeleteTree(Root::ClassesRoot, QString()));  // never a whole root
}

// Collects the warnings written while it lives.
class WarningLog {
 public:
  // Qt's message handler is one plain function for the whole process, so the texts go into a
  // static list, cleared at each start. Two logs alive at once would share it.
  WarningLog() : m_previous(qInstallMessageHandler(&WarningLog::handle)) { lines().clear(); }
  ~WarningLog() { qInstallMessageHandler(m_previous); }
  static QStringList& lines() {
    static QStringList collected;
    return collected;
  }

 private:
  // Messages of other types are dropped while the log is installed.
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) lines().append(text);
  }
  QtMessageHandler m_previous;
};

TEST_F(RegistryTest, AStoreThatCannotBeReadIsKeptAsideNotWrittenOver) {
  // The first text is not JSON at all; the second is valid JSON but not an object, and both must
  // count as unreadable.
  const QByteArray stores[] = {"{not json", "[\"an array\"]"};
  for (const QByteArray& broken : stores) {
    SCOPED_TRACE(broken.toStdString());
    // The folder is emptied in each round, so the file kept from the first cannot be counted in
    // the second.
    const QDir folder(QFileInfo(reg::StorePath()).absolutePath());
    (void)QDir(folder).removeRecursively();
    QDir().mkpath(folder.path());
    QFile file(reg::StorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, u"A"_s));  // reads as empty
    // The log starts after the read above, so the single warning expected below has to come from
    // the write.
    WarningLog log;
    ASSERT_TRUE(reg::SetValue(reg::Root::ClassesRoot, u"A"_s, u"x"_s, u"y"_s));
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, u"A"_s, u"x"_s), u"y"_s);

    // The pattern needs a further suffix after registry.json, so it finds the file set aside but
    // not the new store.
    const QStringList kept = folder.entryList({u"registry.json.*"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    QFile aside(folder.filePath(kept[0]));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), broken);
    ASSERT_EQ(WarningLog::lines().size(), 1);
    // The warning has to name the kept file, so that a user can find the old data.
    EXPECT_TRUE(WarningLog::lines()[0].contains(kept[0]));
  }
}

TEST_F(RegistryTest, AnEmptyStoreFileIsAnEmptyStore) {
  QDir().mkpath(QFileInfo(reg::StorePath()).absolutePath());
  QFile file(reg::StorePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(reg::SetValue(reg::Root::ClassesRoot, u"A"_s, u"x"_s, u"y"_s));
  // A file of zero bytes is not treated as broken: nothing is set aside, and the store is the only
  // file in the folder.
  EXPECT_EQ(QDir(QFileInfo(reg::StorePath()).absolutePath()).entryList(QDir::Files), QStringList{u"registry.json"_s});
}

}  // namespace
