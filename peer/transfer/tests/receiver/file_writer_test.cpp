// The file writer: chunks written in order whatever order they come in, trimming to whole
// chunks, the tail only after every chunk, and the final name numbered when it is taken.
#include <gtest/gtest.h>

#include "receive_folders.h"
#include "receiver/file_writer.h"
#include "receiver/receive_paths.h"

using namespace peerway;

namespace {

// Feeds CFileWriter whole chunks and tails, in and out of turn, and compares the file on disk with
// what should have been written. A writer is driven in a fixed order: Open with an "OSRoot:" path,
// SetFileInfo with the file size, chunk size and chunk count, AddData for whole chunks, AddOver
// for the remainder, and Finish to give the file its final name. The files are read back by plain
// path, past the writer. The last test needs no writer and checks the path helpers on strings.
constexpr DWORD kChunk = 1000;

// The letter depends on the index, so a chunk written at the wrong place shows up when the
// contents are compared.
QByteArray Chunk(DWORD index) { return QByteArray(qsizetype(kChunk), char('a' + index % 26)); }

class FileWriterTest : public ReceiveFolders {
 protected:
  using Take = CFileWriter::Take;

  Take add(DWORD index) {
    const QByteArray chunk = Chunk(index);
    return writer.AddData(index, reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()));
  }

  CFileWriter writer;
};

TEST_F(FileWriterTest, ChunksAheadOfTheirTurnWaitUntilTheGapIsFilled) {
  ASSERT_TRUE(writer.Open(Rooted(u"x.tmp"_s)));
  // 5010 bytes make five whole chunks, indexes 0 to 4, and a tail of 10 that goes in with index 5.
  ASSERT_TRUE(writer.SetFileInfo(5 * kChunk + 10, kChunk, 5));
  EXPECT_EQ(add(0), Take::kTaken);
  EXPECT_EQ(add(2), Take::kTaken);
  EXPECT_EQ(add(3), Take::kTaken);
  EXPECT_EQ(writer.ReceivedCount(), kChunk);  // 2 and 3 wait in memory
  EXPECT_EQ(add(2), Take::kIgnored);          // a repeat is not written again
  // Chunk 1 closes the gap and releases the waiting 2 and 3, so the count jumps from 1000 to 4000.
  EXPECT_EQ(add(1), Take::kTaken);
  EXPECT_EQ(writer.ReceivedCount(), 4 * kChunk);
  EXPECT_EQ(Contents(Received(u"x.tmp"_s)), Chunk(0) + Chunk(1) + Chunk(2) + Chunk(3));

  // Index 5 is past the last chunk although the size is right; the call after it has a valid index
  // but is one byte short.
  EXPECT_EQ(writer.AddData(5, reinterpret_cast<const BYTE*>(Chunk(5).constData()), kChunk), Take::kIgnored);
  EXPECT_EQ(writer.AddData(4, reinterpret_cast<const BYTE*>(Chunk(4).constData()), kChunk - 1), Take::kIgnored);
  const QByteArray tail(10, 't');
  // The tail before the last chunk is not taken.
  EXPECT_EQ(writer.AddOver(5, reinterpret_cast<const BYTE*>(tail.constData()), 10), Take::kIgnored);
  EXPECT_EQ(add(4), Take::kTaken);
  EXPECT_EQ(writer.AddOver(5, reinterpret_cast<const BYTE*>(tail.constData()), 9), Take::kIgnored);
  EXPECT_EQ(writer.AddOver(5, reinterpret_cast<const BYTE*>(tail.constData()), 10), Take::kTaken);
  EXPECT_EQ(writer.ReceivedCount(), 5 * kChunk + 10);
}

TEST_F(FileWriterTest, TheFileIsCutToWholeChunksOrEmptiedWhenTooLong) {
  struct Case {
    qsizetype existing;
    DWORD wholeChunks;
  };
  // 2500 bytes keep two chunks and lose 500, while 999 hold no whole chunk. A file of 5000 already
  // has the full size and is emptied just like one of 7000.
  for (const Case c : {Case{2500, 2}, Case{999, 0}, Case{5000, 0}, Case{7000, 0}}) {
    Write(Received(u"part.tmp"_s), QByteArray(c.existing, 'p'));
    CFileWriter trimmed;
    ASSERT_TRUE(trimmed.Open(Rooted(u"part.tmp"_s)));
    ASSERT_TRUE(trimmed.SetFileInfo(5000, kChunk, 5));
    EXPECT_EQ(trimmed.WholeChunks(), c.wholeChunks) << c.existing;
    EXPECT_EQ(trimmed.Received().SetCount(), c.wholeChunks) << c.existing;
    EXPECT_EQ(Contents(Received(u"part.tmp"_s)).size(), qsizetype(c.wholeChunks * kChunk)) << c.existing;
  }
}

TEST_F(FileWriterTest, ATakenFinalNameGetsTheFirstFreeNumber) {
  struct Case {
    QString finalName;
    QStringList taken;
    QString saved;
  };
  // The number goes before the last dot, so a.b.c becomes a.b(1).c, and at the end of a name that
  // has no dot.
  const Case cases[] = {
      {u"x.ext"_s, {}, u"x.ext"_s},
      {u"x.ext"_s, {u"x.ext"_s}, u"x(1).ext"_s},
      {u"x.ext"_s, {u"x.ext"_s, u"x(1).ext"_s}, u"x(2).ext"_s},
      {u"notes"_s, {u"notes"_s}, u"notes(1)"_s},
      {u"a.b.c"_s, {u"a.b.c"_s}, u"a.b(1).c"_s},
  };
  for (const Case& c : cases) {
    const QTemporaryDir folder;
    const QString plain = folder.path() + u'/';
    for (const QString& name : c.taken) Write(plain + name, "old");
    CFileWriter finishing;
    ASSERT_TRUE(finishing.Open(u"OSRoot:"_s + plain + u"x.tmp"_s));
    // With a chunk count of 0 the three bytes are all tail, which is why AddOver takes index 0.
    ASSERT_TRUE(finishing.SetFileInfo(3, kChunk, 0));
    ASSERT_EQ(finishing.AddOver(0, reinterpret_cast<const BYTE*>("new"), 3), Take::kTaken);
    QString path;
    ASSERT_TRUE(finishing.Finish(c.finalName, path)) << c.saved.toStdString();
    EXPECT_EQ(path, u"OSRoot:"_s + plain + c.saved);
    EXPECT_EQ(Contents(plain + c.saved), "new") << c.saved.toStdString();
    EXPECT_FALSE(QFile::exists(plain + u"x.tmp"_s));
    for (const QString& name : c.taken) EXPECT_EQ(Contents(plain + name), "old") << name.toStdString();
  }
}

TEST(ReceivePaths, SavePathsMayNotClimbAndDerivedNamesFitOneFileName) {
  struct Case {
    QString path;
    bool safe;
  };
  // Backslashes separate folders just as slashes do, and the reserved device name con is refused
  // even without an extension.
  const Case cases[] = {
      {u"UserDataFileRecv:report.pdf"_s, true},
      {u"OSRoot:/tmp/in/report.pdf"_s, true},
      {u"UserDataFileRecv:../report.pdf"_s, false},
      {u"OSRoot:/tmp/../etc/passwd"_s, false},
      {u"OSRoot:/tmp\\..\\etc\\x"_s, false},
      {u"UserDataFileRecv:in/con"_s, false},
      {u"UserDataFileRecv:in/a?b"_s, false},
      {u"UserDataFileRecv:in/.."_s, false},
      {u"/tmp/in/report.pdf"_s, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeSavePath(c.path), c.safe) << c.path.toStdString();

  const QString longStem(100, QChar(u'股'));  // 300 bytes of UTF-8
  for (const QString& name : {TemporaryPath(QString(), longStem + u".txt"_s), NumberedName(longStem + u".txt"_s, 12)}) {
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(HasSafeFileName(name));
  }
  // The stem is shortened at a whole character, and the number and extension survive the cut.
  EXPECT_TRUE(NumberedName(longStem + u".txt"_s, 12).endsWith(u"股(12).txt"_s));
  EXPECT_EQ(TemporaryPath(u"UserDataFileRecv:"_s, u"report.pdf"_s), u"UserDataFileRecv:report.tmp"_s);
  EXPECT_EQ(TemporaryPath(u"OSRoot:/in/"_s, u"notes"_s), u"OSRoot:/in/notes.tmp"_s);
}

}  // namespace
