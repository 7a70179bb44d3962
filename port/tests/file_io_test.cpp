/*
 * Checks the file handle for reading, writing, seeking, resizing and identity, on real files in a
 * temporary folder. The mode helper builds the open flags, and leaving them all false gives a
 * handle that can only be asked about the file. Results are checked through the handle itself and,
 * where the bytes on disk matter, by reading the file again through Qt.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "port/file_io.h"

using namespace Qt::StringLiterals;

namespace {

class FileIo : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return m_dir.filePath(name); }

  QString makeFile(const QString& name, const QByteArray& content) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  static QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // The order is read, write, create, truncate; the last two are off unless given.
  static port::FileOpenMode mode(bool read, bool write, bool create = false, bool truncate = false) {
    port::FileOpenMode m;
    m.read = read;
    m.write = write;
    m.create = create;
    m.truncate = truncate;
    return m;
  }

  QTemporaryDir m_dir;
};

TEST_F(FileIo, WritesReadsSeeksAndCuts) {
  port::FileHandle file;
  ASSERT_TRUE(file.Open(path(u"data.bin"_s), mode(true, true, true, true)));
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(file.Write(bytes, sizeof bytes));
  EXPECT_EQ(file.Size(), 6u);
  EXPECT_EQ(file.Seek(2, port::SeekFrom::kBegin), 2);
  unsigned char got[10] = {};
  // Reading starts at offset 2 of 6 bytes, so only 4 of the 10 requested arrive, and the position
  // ends at 6.
  EXPECT_EQ(file.Read(got, sizeof got), 4);  // up to the end only
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[3], 6);
  EXPECT_EQ(file.Seek(-1, port::SeekFrom::kEnd), 5);
  // Counts from the 5 reached just before, giving 3.
  EXPECT_EQ(file.Seek(-2, port::SeekFrom::kCurrent), 3);
  // A target before the start of the file is refused.
  EXPECT_FALSE(file.Seek(-10, port::SeekFrom::kBegin));

  ASSERT_TRUE(file.Truncate(2));
  EXPECT_EQ(file.Size(), 2u);
  EXPECT_EQ(file.Seek(0, port::SeekFrom::kCurrent), 2);  // the position follows the cut
  // Growing from 2 to 8 bytes fills the gap with zeros, which is why the content check below
  // passes an explicit length.
  ASSERT_TRUE(file.Truncate(8));
  EXPECT_EQ(file.Size(), 8u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(contentOf(path(u"data.bin"_s)), QByteArray("\x01\x02\0\0\0\0\0\0", 8));
  // After Close, size, seek and truncate all report failure instead of acting on an old
  // descriptor.
  EXPECT_FALSE(file.Size());
  EXPECT_FALSE(file.Seek(0, port::SeekFrom::kBegin));
  EXPECT_FALSE(file.Truncate(0));
}

TEST_F(FileIo, CreateKeepsOrEmptiesAnExistingFile) {
  const QString name = makeFile(u"kept.txt"_s, "content");
  port::FileHandle file;
  ASSERT_TRUE(file.Open(name, mode(false, true, true, false)));
  EXPECT_EQ(file.Size(), 7u);
  // The handle is still open from the first call, so Open must switch to the new mode; size 0
  // shows that the file was emptied.
  ASSERT_TRUE(file.Open(name, mode(false, true, true, true)));
  EXPECT_EQ(file.Size(), 0u);
}

TEST_F(FileIo, RefusesWhatIsNotAWritableRegularFile) {
  const QString locked = makeFile(u"locked.txt"_s, "old");
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser);
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder"_s));
  const QString pipe = path(u"pipe"_s);
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a blocking open would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const struct {
    const char* what;
    QString path;
    port::FileOpenMode mode;
    bool opens;
  } cases[] = {
      {"read-only file, read", locked, mode(true, false), true},
      {"read-only file, write", locked, mode(false, true), false},
      {"read-only file, emptied", locked, mode(true, false, true, true), false},
      {"read-only file, looked at", locked, mode(false, false), true},
      {"folder", path(u"folder"_s), mode(true, false), false},
      {"pipe, without hanging", pipe, mode(true, false), false},
      {"missing", path(u"missing"_s), mode(true, false), false},
      {"missing folder", path(u"nowhere/new.txt"_s), mode(false, true, true), false},
  };
  for (const auto& c : cases) {
    port::FileHandle file;
    EXPECT_EQ(file.Open(c.path, c.mode), c.opens) << c.what;
    EXPECT_EQ(file.IsOpen(), c.opens) << c.what;
  }
  // Confirms that the refused open with truncate did not empty the file before failing.
  EXPECT_EQ(contentOf(locked), "old");
}

TEST_F(FileIo, IdentityIsTheFileNotThePath) {
  const QString first = makeFile(u"first.txt"_s, "1");
  const QString second = makeFile(u"second.txt"_s, "2");
  const QString hardLink = path(u"again.txt"_s);
  // A hard link is a second name for the same file, so both paths must give equal identities, even
  // through a look-only handle.
  ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(hardLink).constData()), 0);
  port::FileHandle a, b, c;
  ASSERT_TRUE(a.Open(first, mode(true, false)));
  ASSERT_TRUE(b.Open(hardLink, mode(false, false)));
  ASSERT_TRUE(c.Open(second, mode(true, false)));
  EXPECT_EQ(a.Identity(), b.Identity());
  EXPECT_NE(a.Identity(), c.Identity());
  a.Close();
  // A closed handle has the default identity, so two closed handles would compare equal.
  EXPECT_EQ(a.Identity(), port::FileIdentity{});
}

// Reading fails with -1, not 0, which keeps a refused read apart from the end of the file.
TEST_F(FileIo, ALookOnlyHandleNeitherReadsNorWrites) {
  const QString name = makeFile(u"file.txt"_s, "abc");
  port::FileHandle file;
  ASSERT_TRUE(file.Open(name, mode(false, false)));
  unsigned char got[4] = {};
  EXPECT_EQ(file.Read(got, sizeof got), -1);
  EXPECT_FALSE(file.Write(got, sizeof got));
  EXPECT_EQ(file.Size(), 3u);
}

}  // namespace
