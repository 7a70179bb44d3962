/*
 * Runs the view layer against real folders on disk. A view binds an alias such as UserDataRoot: to
 * a folder, and the File, Dir and FileView functions turn an aliased path into a disk path before
 * they act. Tests register views through the fixture, put files down by disk path, call the
 * function under test by alias and look at the disk again, so that both sides of the mapping are
 * checked. An open file object keeps its sharing claim until it is released.
 */
#include <sys/stat.h>

#include <QFile>

#include "interfaces/storage_file.h"
#include "shared/buffer.h"
#include "storage/file_util.h"
#include "storage_fixture.h"

using namespace Qt::StringLiterals;
using namespace StorageBase;

namespace {
// Looks at the owner's write bit alone. When stat fails the result is false, so a missing file
// does not count as read-only.
bool isReadOnly(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}
void makeReadOnly(const QString& path) { ::chmod(QFile::encodeName(path).constData(), 0444); }
}  // namespace

using FileViews = StorageViews;

TEST_F(FileViews, AliasesResolveAndNest) {
  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  const QString expected = root + u"/a/b.txt"_s;
  // Separator style and repeats must not matter. A separator right after the alias is dropped, so
  // none of these turns into an absolute path.
  for (const QString& path : {u"UserDataRoot:a\\b.txt"_s, u"UserDataRoot:\\a\\b.txt"_s, u"UserDataRoot:a/b.txt"_s,
                              u"UserDataRoot://a//b.txt"_s})
    EXPECT_EQ(File::ConvertToPureFile(path), expected) << path.toStdString();
  EXPECT_EQ(File::ConvertToPureFile(u"UserDataRoot:"_s), root + u'/');
  EXPECT_TRUE(FileView::IsFileViewFile(u"UserDataRoot:"_s));
  // OSRoot: works without being added here and maps onto the file system root, so an absolute path
  // comes through it unchanged.
  EXPECT_EQ(File::ConvertToPureFile(u"OSRoot:/tmp/x.txt"_s), u"/tmp/x.txt"_s);
  QString folder;
  EXPECT_TRUE(Misc::GetFileViewDirectory(u"OSRoot:"_s, folder));
  EXPECT_EQ(folder, u"/"_s);
  EXPECT_FALSE(Misc::GetFileViewDirectory(u"UserDataRoot:a"_s, folder));

  // A view nested in another: both names reach the same file.
  addView(u"UserDataImage:"_s, u"user/image"_s);
  writeFile(root + u"/image/p.png"_s, "png");
  EXPECT_TRUE(File::IsFileExist(u"UserDataImage:p.png"_s));
  EXPECT_TRUE(File::IsFileExist(u"UserDataRoot:image\\p.png"_s));

  // An alias in use can't be bound again. It has to be deleted first, and then the same name can
  // point to another folder.
  EXPECT_FALSE(FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path(), u"UserDataRoot:"_s, 0, 0));
  EXPECT_TRUE(FileView::DeleteFileView(u"UserDataRoot:"_s));
  EXPECT_FALSE(FileView::DeleteFileView(u"UserDataRoot:"_s));
  addView(u"UserDataRoot:"_s, u"other"_s);
  EXPECT_EQ(File::ConvertToPureFile(u"UserDataRoot:x"_s), m_dir.path() + u"/other/x"_s);
}

TEST_F(FileViews, PathsThatDoNotSplit) {
  addView(u"UserDataRoot:"_s, u"user"_s);
  // The paths fail for different reasons: no registered alias, an alias in the wrong case, a
  // parent step, a wildcard or a reserved device name. The path comes back unchanged, so callers
  // can't tell a failed conversion by an empty result.
  for (const QString& path : {u"C:\\x\\y.txt"_s, u"/tmp/plain"_s, u"userdataroot:a.txt"_s, u"UserDataRoot:..\\x.txt"_s,
                              u"UserDataRoot:a\\*.txt"_s, u"UserDataRoot:con.txt"_s, u"UserDataRoot:a/../../x"_s,
                              u"UserDataCustomFaceRecv:x.png"_s}) {
    EXPECT_EQ(File::ConvertToPureFile(path), path) << path.toStdString();
    EXPECT_FALSE(File::IsFileExist(path));
    EXPECT_FALSE(File::CreateFileW(path, FileOpen::Create | FileOpen::Write, nullptr));
  }
  QString alias, rest;
  EXPECT_FALSE(Misc::SplitQNC(u"C:\\x"_s, alias, rest));
  EXPECT_EQ(FileView::GetFileViewType(u"userdataroot:a.txt"_s), FILESYSTEM_NONE);
  ComPtr<IFile> file;
  // The loop passes a null out pointer, so the refusal is repeated with a real one. The view's
  // folder is one level below m_dir, which is where a followed parent step would have put the
  // file.
  EXPECT_FALSE(File::CreateFileW(u"UserDataRoot:..\\escape.txt"_s, FileOpen::Create | FileOpen::Write, file.Put()));
  EXPECT_FALSE(QFile::exists(m_dir.path() + u"/escape.txt"_s));
}

TEST_F(FileViews, CopiesMovesAndRenames) {
  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  const QString image = addView(u"UserDataImage:"_s, u"image"_s);
  writeFile(root + u"/a.txt"_s, "new");
  writeFile(root + u"/b.txt"_s, "old");
  writeFile(image + u"/a.txt"_s, "old");

  // The last argument is fail-if-exists. It holds within one view, but the copy across views below
  // replaces the target although the flag is 1.
  EXPECT_FALSE(File::CopyFileW(u"UserDataRoot:a.txt"_s, u"UserDataRoot:b.txt"_s, 1));  // same view, target exists
  EXPECT_EQ(readFile(root + u"/b.txt"_s), "old");
  EXPECT_TRUE(File::CopyFileW(u"UserDataRoot:a.txt"_s, u"UserDataImage:a.txt"_s, 1));  // across views: overwrites
  EXPECT_EQ(readFile(image + u"/a.txt"_s), "new");

  // A plain absolute target; its folder is created.
  const QString plain = m_dir.path() + u"/plain/deep/a.txt"_s;
  EXPECT_TRUE(File::CopyFileW(u"UserDataRoot:a.txt"_s, plain, 0));
  EXPECT_EQ(readFile(plain), "new");

  // A read-only target: refused with fail-if-exists, replaced (and made writable) without.
  makeReadOnly(root + u"/b.txt"_s);
  EXPECT_FALSE(File::CopyFileW(u"UserDataRoot:a.txt"_s, u"UserDataRoot:b.txt"_s, 1));
  EXPECT_TRUE(isReadOnly(root + u"/b.txt"_s));
  EXPECT_TRUE(File::CopyFileW(u"UserDataRoot:a.txt"_s, u"UserDataRoot:b.txt"_s, 0));
  EXPECT_EQ(readFile(root + u"/b.txt"_s), "new");
  EXPECT_FALSE(isReadOnly(root + u"/b.txt"_s));

  EXPECT_FALSE(File::MoveFileW(u"UserDataRoot:a.txt"_s, u"UserDataImage:a.txt"_s, 0));  // never across views
  EXPECT_TRUE(QFile::exists(root + u"/a.txt"_s));

  writeFile(root + u"/sub/c.txt"_s, "c");
  EXPECT_TRUE(File::RenameFile(u"UserDataRoot:sub\\c.txt"_s, u"c2.txt"_s));  // a bare target is the view's top
  EXPECT_TRUE(QFile::exists(root + u"/c2.txt"_s));

  writeFile(root + u"/d/b/f.txt"_s, "f");
  EXPECT_TRUE(Dir::RenameDir(u"UserDataRoot:d\\b"_s, u"UserDataRoot:d\\c"_s));
  EXPECT_TRUE(QFile::exists(root + u"/d/c/f.txt"_s));
  EXPECT_FALSE(Dir::RenameDir(u"UserDataRoot:d\\c"_s, u"UserDataRoot:e\\c"_s));  // a directory keeps its parent
  // A bare new name stays at the view's top, so d becomes e and its child is now reached through
  // e.
  EXPECT_TRUE(Dir::RenameDir(u"UserDataRoot:d"_s, u"e"_s));
  EXPECT_TRUE(Dir::IsDirExist(u"UserDataRoot:e\\c"_s));

  EXPECT_TRUE(Dir::CopyDir(u"UserDataRoot:e"_s, u"UserDataImage:copy"_s));
  EXPECT_EQ(readFile(image + u"/copy/c/f.txt"_s), "f");
}

TEST_F(FileViews, ReadOnlyViewsAndDirectories) {
  // The last argument makes the view read-only. That is a rule of the view, not of the disk:
  // writeFile can still put a file there, while creating folders, deleting and copying into it by
  // alias are refused.
  const QString program = addView(u"platform:"_s, u"program"_s, true);
  writeFile(program + u"/skin.txt"_s, "skin");
  EXPECT_FALSE(Dir::CreateDir(u"platform:new"_s));
  EXPECT_FALSE(File::DeleteFileW(u"platform:skin.txt"_s));
  EXPECT_FALSE(File::CopyFileW(u"platform:skin.txt"_s, u"platform:copy.txt"_s, 0));
  EXPECT_TRUE(File::IsFileExist(u"platform:skin.txt"_s));
  ComPtr<IFile> file;
  // Opening a file with Create and Write does not fall under the view's read-only mark and
  // succeeds.
  EXPECT_TRUE(File::CreateFileW(u"platform:written.txt"_s, FileOpen::Create | FileOpen::Write, file.Put()));

  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  EXPECT_TRUE(Dir::CreateDir(u"UserDataRoot:x\\y\\z"_s));
  EXPECT_TRUE(Dir::IsDirExist(u"UserDataRoot:x/y/z"_s));
  EXPECT_FALSE(File::IsFileExist(u"UserDataRoot:x/y/z"_s));
  EXPECT_TRUE(Dir::DeleteDir(u"UserDataRoot:missing"_s));  // nothing there: success

  writeFile(root + u"/tree/keep/locked.txt"_s, "x");
  makeReadOnly(root + u"/tree/keep/locked.txt"_s);
  // Unlinking a file depends on the folder's permissions, not on the file's, so the system alone
  // would let this through. The refusal comes from DeleteDir respecting the read-only bit.
  EXPECT_FALSE(Dir::DeleteDir(u"UserDataRoot:tree"_s));
  EXPECT_TRUE(QFile::exists(root + u"/tree/keep/locked.txt"_s));

  // A link out of the tree is removed as a link; its target survives.
  writeFile(m_dir.path() + u"/outside/precious.txt"_s, "p");
  writeFile(root + u"/tree2/f.txt"_s, "f");
  ASSERT_TRUE(QFile::link(m_dir.path() + u"/outside"_s, root + u"/tree2/link"_s));
  EXPECT_TRUE(Dir::DeleteDir(u"UserDataRoot:tree2"_s));
  EXPECT_TRUE(QFile::exists(m_dir.path() + u"/outside/precious.txt"_s));

  tagFileStatus status;
  // 77 is a marker: a failed GetStatus has to leave the caller's structure alone.
  status.nFileSize64 = 77;
  EXPECT_FALSE(File::GetStatus(u"UserDataRoot:nothing.txt"_s, &status));
  EXPECT_EQ(status.nFileSize64, 77u);
  writeFile(root + u"/five.bin"_s, "12345");
  ASSERT_TRUE(File::GetStatus(u"UserDataRoot:five.bin"_s, &status));
  EXPECT_EQ(status.nFileSize64, 5u);
  EXPECT_EQ(status.bIsDirectory, 0);
  // The time is counted in 100 ns steps and split into two 32-bit halves, so the high half rises
  // by one about every 429 seconds and is nonzero for a present-day date. Seconds since 1970 would
  // leave it at zero.
  EXPECT_NE(status.ftLastWriteTime.dwHighDateTime, 0u);
  ASSERT_TRUE(File::GetStatus(u"UserDataRoot:x"_s, &status));
  EXPECT_EQ(status.bIsDirectory, 1);
}

TEST_F(FileViews, FileObjects) {
  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  ComPtr<IFile> file;
  // Create makes the missing folders a and b as well. No share flag is given, which makes this
  // object's hold on the file exclusive until it is reset further down.
  ASSERT_TRUE(File::CreateFileW(u"UserDataRoot:a\\b\\c.txt"_s, FileOpen::Create | FileOpen::ReadWrite, file.Put()));
  CBuffer bytes("hello", 5);
  EXPECT_EQ(file->Write(bytes.GetBuffer()), S_OK);
  DWORD length = 0;
  EXPECT_EQ(file->GetLength(&length), S_OK);
  EXPECT_EQ(length, 5u);
  // After the write the position stands at 5, which is also the length, so the file is at its end
  // until the seek.
  BOOL atEnd = 0;
  EXPECT_EQ(file->IsEOF(&atEnd), S_OK);
  EXPECT_EQ(atEnd, 1);
  EXPECT_EQ(file->SeekToBegin(), S_OK);
  EXPECT_EQ(file->IsEOF(&atEnd), S_OK);
  EXPECT_EQ(atEnd, 0);
  ComPtr<IBuffer> read;
  EXPECT_EQ(file->Read(0, read.Put()), E_INVALIDARG);
  ASSERT_EQ(file->Read(3, read.Put()), S_OK);
  DWORD size = 0;
  ASSERT_EQ(read->GetSize(&size), S_OK);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(file->SetLength(2), S_OK);
  UINT64 length64 = 0;
  EXPECT_EQ(file->GetLength64(&length64), S_OK);
  EXPECT_EQ(length64, 2u);
  BStr name;
  EXPECT_EQ(file->GetFileName(name.Put()), S_OK);
  // The name is relative to the view and uses forward slashes, whatever the caller wrote; the
  // alias is not part of it.
  EXPECT_EQ(name.ToQString(), u"a/b/c.txt"_s);

  // Exclusive sharing: a second open of a file held without sharing is refused.
  ComPtr<IFile> second;
  EXPECT_FALSE(File::CreateFileW(u"UserDataRoot:a\\b\\c.txt"_s, FileOpen::Read, second.Put()));
  file.reset();
  EXPECT_TRUE(File::CreateFileW(u"UserDataRoot:a\\b\\c.txt"_s, FileOpen::Read | FileOpen::ShareRead, second.Put()));
  ComPtr<IFile> third;
  EXPECT_TRUE(File::CreateFileW(u"UserDataRoot:a\\b\\c.txt"_s, FileOpen::Read | FileOpen::ShareRead, third.Put()));
  // The object in second still holds the file and shares it for reading only, so a writer is
  // refused however much sharing it offers itself.
  EXPECT_FALSE(
      File::CreateFileW(u"UserDataRoot:a\\b\\c.txt"_s, FileOpen::Write | FileOpen::ShareReadWrite, third.Put()));

  writeFile(root + u"/empty.txt"_s, "");
  ComPtr<IFile> empty;
  ASSERT_TRUE(File::CreateFileW(u"UserDataRoot:empty.txt"_s, FileOpen::ShareRead, empty.Put()));
  // An empty file fails here just as Read with length 0 does above, so callers must not expect an
  // empty buffer.
  EXPECT_EQ(empty->ReadAll(read.Put()), E_INVALIDARG);

  EXPECT_FALSE(File::CreateFileW(u"UserDataRoot:a"_s, FileOpen::Read, empty.Put()));            // a directory
  EXPECT_FALSE(File::CreateFileW(u"UserDataRoot:missing.txt"_s, FileOpen::Read, empty.Put()));  // must exist
  // An ordinary blocking open of a pipe for reading waits until a writer comes, so the refusal has
  // to be reached without such a wait or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + u"/pipe"_s).constData(), 0600), 0);
  EXPECT_FALSE(File::CreateFileW(u"UserDataRoot:pipe"_s, FileOpen::Read, empty.Put()));  // not a disk file
}

TEST_F(FileViews, EnumerationAndNameSearch) {
  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  ComPtr<ITXEnumDirectory> dir;
  EXPECT_FALSE(Dir::EnumDir(u"UserDataRoot:"_s, nullptr));
  ASSERT_TRUE(Dir::EnumDir(u"UserDataRoot:"_s, dir.Put()));
  EXPECT_EQ(dir->Next(), E_FAIL);  // empty folder
  BStr name;
  // With no current entry GetName still succeeds and gives an empty name, so it is the result of
  // Next that has to end a loop.
  EXPECT_EQ(dir->GetName(name.Put()), S_OK);
  EXPECT_TRUE(name.ToQString().isEmpty());

  writeFile(root + u"/sub/deeper/x.png"_s, "x");
  writeFile(root + u"/top.txt"_s, "t");
  QString found;
  // The search goes down through subfolders and matches case exactly. Its result keeps the alias,
  // so it can go straight back into the File functions.
  EXPECT_TRUE(Util::FileView::FindFullNameInDirectory(u"x.png"_s, u"UserDataRoot:"_s, found));
  EXPECT_EQ(found, u"UserDataRoot:sub/deeper/x.png"_s);
  EXPECT_TRUE(File::IsFileExist(found));
  EXPECT_FALSE(Util::FileView::FindFullNameInDirectory(u"X.PNG"_s, u"UserDataRoot:"_s, found));

  ::chmod(QFile::encodeName(root + u"/sub"_s).constData(), 0555);  // a read-only folder is not plain
  dir.reset();
  ASSERT_TRUE(Dir::EnumDir(u"UserDataRoot:"_s, dir.Put()));
  while (dir->Next() == S_OK) {
    BStr entry;
    ASSERT_EQ(dir->GetName(entry.Put()), S_OK);
    if (entry.ToQString() != u"sub"_s) continue;
    // Starts at 1, so the 0 checked next must have been written by the call.
    BOOL isDirectory = 1;
    EXPECT_EQ(dir->IsDirectory(&isDirectory), S_OK);
    EXPECT_EQ(isDirectory, 0);
    BStr full;
    EXPECT_EQ(dir->GetFullName(full.Put()), S_OK);
    EXPECT_EQ(full.ToQString(), u"sub"_s);
  }
  ::chmod(QFile::encodeName(root + u"/sub"_s).constData(), 0755);
}

TEST_F(FileViews, DigestsAndFreeSpace) {
  const QString root = addView(u"UserDataRoot:"_s, u"user"_s);
  writeFile(root + u"/abc.txt"_s, "abc");
  writeFile(root + u"/empty.txt"_s, "");
  CBuffer digest;
  DWORD size = 0;
  ASSERT_TRUE(Util::FileView::GetFileHash(u"UserDataRoot:abc.txt"_s, digest, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(digest.ToByteArray().toHex(), "900150983cd24fb0d6963f7d28e17f72");
  // digest still holds the value for abc.txt here. A failed hash must clear it and the size, so
  // that no earlier result is mistaken for this file's.
  EXPECT_FALSE(Util::FileView::GetFileHash(u"UserDataRoot:empty.txt"_s, digest, size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(digest.IsEmpty());

  // More than one read block.
  writeFile(root + u"/big.bin"_s, QByteArray(10000, 'a'));
  ASSERT_TRUE(Util::FileView::GetFileHash(u"UserDataRoot:big.bin"_s, digest, size));
  EXPECT_EQ(digest.ToByteArray().toHex(), "0d0c9c4db6953fee9e03f528cafd7d3e");

  CBuffer data("message digest", 14);
  ASSERT_TRUE(Util::FileView::GetBufferHash(data, digest));
  EXPECT_EQ(digest.ToByteArray().toHex(), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_FALSE(Util::FileView::GetBufferHash(CBuffer(), digest));

  // A value with all bits set means failure. Free space differs between machines, so nothing more
  // exact can be expected.
  EXPECT_NE(Util::FileView::GetDiskFreeSpaceForFile(u"UserDataRoot:abc.txt"_s), ~UINT64(0));
  EXPECT_NE(Util::FileView::GetDiskFreeSpaceForFile(u"OSRoot:/tmp"_s), ~UINT64(0));
}
