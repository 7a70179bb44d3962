/*
 * Checks the file functions that give Windows-style attributes, times and refusals on top of the
 * local file system. Each fixture test works in its own temporary folder, prepares entries through
 * Qt, calls the port function, and then checks the result through Qt or a second port call. Many
 * tests run refusals first and a success afterwards on the same files, so the order of the lines
 * matters: a later success also shows that the earlier refusals changed nothing.
 */
#include <gtest/gtest.h>

#include <map>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "port/directory_reader.h"
#include "port/file_entries.h"

using namespace Qt::StringLiterals;

namespace {

class FileEntries : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return m_dir.filePath(name); }

  // Returns the full path. The file is closed, and so flushed, when the local QFile goes out of
  // scope. The default content is 4 bytes long, which the link test relies on.
  QString makeFile(const QString& name, const QByteArray& content = "data") const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  static void makeReadOnly(const QString& file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser);
  }

  // Gives a marker text for a file that cannot be opened, so a lost file does not pass for an
  // empty one.
  static QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir m_dir;
};

// Each entry must have exactly the one value listed: normal stands alone when no other attribute
// applies, and a missing entry has no attributes at all rather than zero.
TEST_F(FileEntries, AttributesFollowTheWindowsBits) {
  makeFile(u"plain.txt"_s);
  makeReadOnly(makeFile(u"locked.txt"_s));
  makeFile(u".hidden"_s);
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder"_s));
  const struct {
    const char16_t* name;
    std::optional<DWORD> attributes;
  } cases[] = {
      {u"plain.txt", port::kAttrNormal}, {u"locked.txt", port::kAttrReadOnly}, {u".hidden", port::kAttrHidden},
      {u"folder", port::kAttrDirectory}, {u"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    EXPECT_EQ(port::GetAttributes(path(name)), c.attributes) << name.toStdString();
  }
  EXPECT_FALSE(port::Stat(QString()));
}

TEST_F(FileEntries, StatGivesSizeAndWriteTimeInWindowsUnits) {
  const QString file = makeFile(u"a.bin"_s, QByteArray(1234, 'x'));
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC);
  {
    // Qt sets a file time only on an open file. The inner scope closes it again before Stat looks.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }
  const auto info = port::Stat(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 1234u);
  // Windows counts 100-nanosecond steps from 1601, so the Unix seconds are shifted by
  // 11,644,473,600 and multiplied by ten million: 12,644,473,600 s becomes
  // 126,444,736,000,000,000.
  EXPECT_EQ(info->lastWriteTime, (1'000'000'000ULL + 11'644'473'600ULL) * 10'000'000ULL);
  EXPECT_FALSE(info->IsDirectory());
  const auto folder = port::Stat(m_dir.path());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->IsDirectory());
  EXPECT_EQ(folder->size, 0u);
}

TEST_F(FileEntries, ReadOnlyEntriesAreProtectedUntilCleared) {
  const QString locked = makeFile(u"locked.txt"_s, "old");
  makeReadOnly(locked);
  const QString other = makeFile(u"other.txt"_s, "new");

  // On POSIX, removing or renaming over a file depends on the folder's permissions, not on the
  // file's own, so this Windows rule has to be enforced by the port functions themselves.
  EXPECT_FALSE(port::RemoveFile(locked));
  EXPECT_FALSE(port::CopyFile(other, locked, false));
  EXPECT_FALSE(port::MoveFile(other, locked, true, true));
  EXPECT_EQ(contentOf(locked), "old");
  EXPECT_EQ(contentOf(other), "new");

  ASSERT_TRUE(port::ClearProtectiveAttributes(locked));
  EXPECT_EQ(port::GetAttributes(locked), port::kAttrNormal);
  // The same move that was refused above now succeeds, so the read-only state was the only
  // obstacle.
  EXPECT_TRUE(port::MoveFile(other, locked, true, true));
  EXPECT_EQ(contentOf(locked), "new");
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_TRUE(port::RemoveFile(locked));
  EXPECT_FALSE(QFile::exists(locked));
  // The file is gone by now, and clearing attributes on a missing path reports failure.
  EXPECT_FALSE(port::ClearProtectiveAttributes(locked));
}

TEST_F(FileEntries, CopyKeepsPermissionsAndTimeAndHonoursFailIfExists) {
  const QString source = makeFile(u"source.txt"_s, "content");
  makeReadOnly(source);
  const QString target = path(u"copy.txt"_s);
  ASSERT_TRUE(port::CopyFile(source, target, true));
  EXPECT_EQ(contentOf(target), "content");
  // The source was made read-only before copying, so this shows that permissions travel with the
  // content.
  EXPECT_EQ(port::GetAttributes(target), port::kAttrReadOnly);
  EXPECT_EQ(port::Stat(target)->lastWriteTime, port::Stat(source)->lastWriteTime);

  const QString existing = makeFile(u"existing.txt"_s, "keep");
  // The last argument true means fail if the target exists; the same call with false then replaces
  // the content.
  EXPECT_FALSE(port::CopyFile(source, existing, true));
  EXPECT_EQ(contentOf(existing), "keep");
  EXPECT_TRUE(port::CopyFile(source, existing, false));
  EXPECT_EQ(contentOf(existing), "content");

  EXPECT_FALSE(port::CopyFile(path(u"missing"_s), path(u"x"_s), false));
  EXPECT_FALSE(port::CopyFile(m_dir.path(), path(u"x"_s), false));  // only regular files
  EXPECT_FALSE(port::CopyFile(existing, existing, false));          // never onto itself
  EXPECT_EQ(contentOf(existing), "content");
}

TEST_F(FileEntries, MoveWithoutReplaceKeepsTheTargetAndNeverReplacesAFolder) {
  const QString source = makeFile(u"a.txt"_s, "a");
  const QString target = makeFile(u"b.txt"_s, "b");
  EXPECT_FALSE(port::MoveFile(source, target, false, true));
  EXPECT_EQ(contentOf(target), "b");
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder"_s));
  // Replacing is allowed here, yet a folder as target is still refused.
  EXPECT_FALSE(port::MoveFile(source, path(u"folder"_s), true, true));
  // Succeeds only if the two refused moves left the source in place.
  EXPECT_TRUE(port::MoveFile(source, path(u"c.txt"_s), false, false));
  EXPECT_EQ(contentOf(path(u"c.txt"_s)), "a");
  EXPECT_FALSE(port::MoveFile(source, path(u"d.txt"_s), false, false));  // gone by now
}

TEST_F(FileEntries, FoldersAreMadeAndRemovedOnlyWhenEmpty) {
  const QString folder = path(u"sub"_s);
  EXPECT_TRUE(port::MakeDirectory(folder));
  // An existing folder counts as failure, so callers can tell a new folder from an old one.
  EXPECT_FALSE(port::MakeDirectory(folder));
  EXPECT_FALSE(port::RemoveFile(folder));
  makeFile(u"sub/inner.txt"_s);
  // The folder still holds inner.txt; once that is removed, the same call succeeds.
  EXPECT_FALSE(port::RemoveDirectory(folder));
  EXPECT_TRUE(port::RemoveFile(path(u"sub/inner.txt"_s)));
  EXPECT_TRUE(port::RemoveDirectory(folder));
  EXPECT_FALSE(port::Stat(folder));
}

TEST_F(FileEntries, ALinkIsRemovedWithoutWhatItPointsTo) {
  const QString target = makeFile(u"target.txt"_s);
  const QString link = path(u"link"_s);
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_TRUE(port::IsSymbolicLink(link));
  EXPECT_FALSE(port::IsSymbolicLink(target));
  EXPECT_EQ(port::Stat(link)->size, 4u);  // looked at through the link
  // A regular file is refused, so a wrong path cannot cost the user real data.
  EXPECT_FALSE(port::RemoveLinkOnly(target));
  EXPECT_TRUE(port::RemoveLinkOnly(link));
  // This check follows links. Since the target still exists, as the next line confirms, false can
  // only mean that the link itself is gone.
  EXPECT_FALSE(QFileInfo::exists(link));
  EXPECT_TRUE(QFile::exists(target));
}

// Parent steps, doubled slashes and single dots are resolved, a trailing slash is kept, a relative
// path is put under the current folder, and an empty path stays empty.
TEST(FileEntryPaths, FullPathIsAbsoluteAndClean) {
  const QString here = QDir::currentPath();
  const struct {
    QString path;
    QString full;
  } cases[] = {
      {QString(), QString()},
      {u"/a/b/../c"_s, u"/a/c"_s},
      {u"/a//b/./"_s, u"/a/b/"_s},
      {u"x/y"_s, here + u"/x/y"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(port::FullPath(c.path), c.full) << c.path.toStdString();
}

TEST_F(FileEntries, FreeSpaceIsKnownForAnExistingVolumeOnly) {
  // An unknown result becomes 0, so it fails this check too.
  EXPECT_GT(port::FreeSpace(m_dir.path()).value_or(0), 0u);
  EXPECT_FALSE(port::FreeSpace(path(u"missing/folder"_s)));
}

TEST_F(FileEntries, DirectoryReaderListsEveryEntryWithItsInformation) {
  makeFile(u"a.txt"_s, "12345");
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"sub"_s));
  ASSERT_TRUE(QFile::link(path(u"gone"_s), path(u"dangling"_s)));  // a link whose target is missing
  port::DirectoryReader reader(m_dir.path());
  ASSERT_TRUE(reader.IsOpen());
  std::map<QString, port::EntryInfo> seen;
  while (const auto entry = reader.Next()) seen[entry->name] = entry->info;
  // The five names are a.txt, sub, dangling and the two dot entries. A link with a missing target
  // must still be listed, although nothing can be looked up through it.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen.contains(u"."_s) && seen.contains(u".."_s) && seen.contains(u"dangling"_s));
  EXPECT_EQ(seen[u"a.txt"_s].size, 5u);
  EXPECT_EQ(seen[u"a.txt"_s].attributes, port::kAttrNormal);
  EXPECT_EQ(seen[u"sub"_s].attributes, port::kAttrDirectory);
  EXPECT_EQ(seen[u"."_s].attributes, port::kAttrDirectory);
  // Asking again after the end keeps giving nothing.
  EXPECT_FALSE(reader.Next());

  port::DirectoryReader missing(path(u"missing"_s));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Next());
}

}  // namespace
