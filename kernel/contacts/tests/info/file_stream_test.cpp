// The byte stream over Storage's files, on a temporary folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "interfaces/storage_file.h"
#include "kernel/contacts/file_stream.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the byte stream for closed, reading and writing use. SetUp writes a ten-byte file with
// plain Qt, and the written file is read back with Qt too, so the stream is not tested against
// itself. Paths go through the OSRoot: view, which must exist before a stream is opened.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    QFile file(m_dir.filePath(u"ten.bin"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split because \xFF123 would be read as one long hex escape.
    file.write(
        QByteArray("\xFF"
                   "123456789",
                   10));
  }
  QString path(const QString& name) { return u"OSRoot:"_s + m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

TEST_F(FileStreamTest, AClosedStreamReadsNothing) {
  CFileStream missing(path(u"none.bin"_s), FileOpen::Read);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Size(), -1);
  EXPECT_EQ(missing.Tell(), 0);
  char buffer[4];
  EXPECT_EQ(missing.Read(buffer, 1, 4), 0u);
  EXPECT_EQ(missing.GetC(), -1);
  EXPECT_FALSE(missing.SetCommitFlag(true));
  CFileStream empty(QString(), FileOpen::Read);
  EXPECT_FALSE(empty.IsOpen());
}

TEST_F(FileStreamTest, ItemsAreWholeOrNotCountedAndBytesReadAsUnsigned) {
  CFileStream stream(path(u"ten.bin"_s), FileOpen::Read);
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.Size(), 10);
  // 0xFF must come back as 255, since -1 is the mark for the end.
  EXPECT_EQ(stream.GetC(), 255);
  ASSERT_TRUE(stream.Seek(0, 0));
  char buffer[12] = {};
  EXPECT_EQ(stream.Read(buffer, 4, 3), 0u);  // 10 bytes are not whole items of 4
  EXPECT_EQ(QByteArray(buffer + 1, 9), QByteArray("123456789"));
  EXPECT_EQ(stream.GetC(), -1);
  // ReadAll starts from the beginning, although the position was at the end.
  EXPECT_EQ(stream.ReadAll(buffer), 10u);
  EXPECT_EQ(stream.Tell(), 10);
  EXPECT_FALSE(stream.SetCommitFlag(true));
}

TEST_F(FileStreamTest, WritesCountItems) {
  {
    // The inner block closes the stream before the file is read back.
    CFileStream stream(path(u"out.bin"_s), FileOpen::Write | FileOpen::Create);
    ASSERT_TRUE(stream.IsOpen());
    // Eleven letters and the closing zero make three items of four bytes.
    const char data[12] = "abcdefghijk";
    EXPECT_EQ(stream.Write(data, 4, 3), 3u);
    EXPECT_TRUE(stream.PutC('!'));
  }
  QFile file(m_dir.filePath(u"out.bin"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("abcdefghijk\0!", 13));
}

}  // namespace
