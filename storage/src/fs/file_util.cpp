/*
 * Offers helpers around files: MD5 digests, a recursive search by name, free disk space, wildcard
 * matching and temporary names. Files and folders in views are reached through the StorageBase
 * calls, while free space and temporary names work on plain paths. The public hash functions share
 * one digest writer, and both wildcard forms share one template matcher.
 */
#include "storage/file_util.h"

#include <cctype>
#include <type_traits>

#include <QDir>
#include <QUuid>

#include "interfaces/storage_file.h"
#include "path/storage_path.h"
#include "port/file_entries.h"
#include "shared/buffer.h"
#include "shared/md5.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace Util::FileView {
namespace {

constexpr DWORD kBlock = 4096;

void WriteDigest(Md5Digest& md5, CBuffer& digest) {
  BYTE bytes[Md5Digest::kSize];
  md5.Finish(bytes);
  (void)digest.SetData(bytes, Md5Digest::kSize);
}

// Searches depth first and stops at the first file whose name matches exactly, including case.
// Directories are entered but never match by their own name.
bool Search(ITXEnumDirectory* dir, const QString& name, QString& found) {
  while (SUCCEEDED(dir->Next())) {
    BOOL isDirectory = 0;
    (void)dir->IsDirectory(&isDirectory);
    if (isDirectory) {
      ComPtr<ITXEnumDirectory> sub;
      if (SUCCEEDED(dir->GetSubEnum(sub.Put())) && sub && Search(sub.get(), name, found)) return true;
      continue;
    }
    BStr entry;
    if (SUCCEEDED(dir->GetName(entry.Put())) && entry.ToQString() == name) {
      BStr full;
      if (SUCCEEDED(dir->GetFullName(full.Put()))) found = full.ToQString();
      return true;
    }
  }
  return false;
}

template <typename Char>
Char Upper(Char c) {
  // Only ASCII letters are folded. The unsigned cast turns a negative char into a value of 128 or
  // more, which is returned unchanged instead of reaching toupper, where it would be undefined.
  const auto code = static_cast<std::make_unsigned_t<Char>>(c);
  return code < 128 ? Char(std::toupper(int(code))) : c;
}

// Matches from the given positions; a star tries every split of the text.
template <typename Char>
bool Match(const Char* text, const Char* pattern) {
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      // Each round lets the star swallow one more character. For text "abcc" and pattern "a*c",
      // the rest "c" is tried against "bcc", then "cc", where one character is left over, then
      // "c", which matches. The end of the text is tried too, so a star can take everything.
      for (;; ++text) {
        if (Match(text, pattern)) return true;
        if (!*text) return false;
      }
    }
    if (!*text) return false;
    if (*pattern != '?' && Upper(*pattern) != Upper(*text)) return false;
    ++pattern;
    ++text;
  }
  // The pattern is used up, so the match holds only if the text is as well: "ab" does not match
  // "a".
  return !*text;
}

}  // namespace

BOOL GetFileHash(IFile* file, CBuffer& digest, DWORD& size) {
  if (!file) return 0;
  DWORD length = 0;
  (void)file->GetLength(&length);
  size = length;
  if (length == 0) return 0;
  (void)file->SeekToBegin();
  Md5Digest md5;
  for (;;) {
    ComPtr<IBuffer> block;
    if (FAILED(file->Read(kBlock, block.Put())) || !block) break;
    DWORD count = 0;
    BYTE* data = nullptr;
    if (FAILED(block->GetSize(&count)) || count == 0 || FAILED(block->GetData(&data))) break;
    md5.Add(data, count);
  }
  WriteDigest(md5, digest);
  return 1;
}

BOOL GetFileHash(const QString& path, CBuffer& digest, DWORD& size) {
  // Cleared before the checks, so a path that cannot be opened leaves an empty digest and size 0
  // rather than old values.
  digest.Release();
  size = 0;
  if (path.isNull()) return 0;
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(path, FileOpen::ShareRead, file.Put()) || !file) return 0;
  return GetFileHash(file.get(), digest, size);
}

BOOL GetBufferHash(const CBuffer& data, CBuffer& digest) {
  if (data.IsEmpty()) return 0;
  Md5Digest md5;
  md5.Add(data.GetData(), data.GetSize());
  WriteDigest(md5, digest);
  return 1;
}

BOOL FindFullNameInDirectory(const QString& name, const QString& folder, QString& found) {
  QString alias;
  QString rest;
  if (!StorageBase::Misc::SplitQNC(folder, alias, rest)) return 0;
  ComPtr<ITXEnumDirectory> dir;
  if (!StorageBase::Dir::EnumDir(folder, dir.Put()) || !dir) return 0;
  QString relative;
  const bool ok = Search(dir.get(), name, relative);
  found = alias + relative;
  return ok ? 1 : 0;
}

// Under the OSRoot alias the rest is taken as a path from "/"; for other views the view's folder
// alone decides the volume. A path without an alias is used as given.
UINT64 GetDiskFreeSpaceForFile(const QString& path) {
  QString folder = path;
  QString alias;
  QString rest;
  if (StorageBase::Misc::SplitQNC(path, alias, rest)) {
    QString viewFolder;
    if (alias == QStringView(PathAlias::OSRoot))
      folder = u"/"_s + rest;
    else if (StorageBase::Dir::GetFSDir(alias, viewFolder))
      folder = viewFolder;
  }
  folder = port::FullPath(StoragePath::NormalizeSeparators(folder));
  // The nearest existing folder stands for the volume the path would lie on.
  while (!folder.isEmpty() && !port::Stat(folder)) {
    // If only "/data" exists, "/data/new/a.txt" steps to "/data/new" and then to "/data".
    const QString parent = StoragePath::GetParentDir(folder);
    folder = parent.isEmpty() ? u"/"_s : parent;
    // The root has no parent to step to, so without this the loop would not end if Stat failed
    // there.
    if (folder == u"/"_s) break;
  }
  const auto free = port::FreeSpace(folder);
  // Unknown free space is reported as the largest value, so a caller testing for enough room is
  // not stopped by a failed query.
  return free ? *free : ~UINT64(0);
}

BOOL MatchWildcard(const QString& text, const QString& pattern) {
  // The matcher stops at a zero unit, which utf16() guarantees at the end of the string.
  return Match(reinterpret_cast<const char16_t*>(text.utf16()), reinterpret_cast<const char16_t*>(pattern.utf16())) ? 1
                                                                                                                    : 0;
}

BOOL MatchWildcard(const char* text, const char* pattern) {
  if (!text || !pattern) return 0;
  return Match(text, pattern) ? 1 : 0;
}

}  // namespace Util::FileView

namespace PathUtil {

QString JoinPath(const QString& folder, const QString& name) { return StoragePath::JoinPath(folder, name); }

// The name is the 32 hex digits of a new UUID plus the extension, given without its dot; an empty
// one becomes "tmp". No file is created, and one already at that path is removed.
QString MakeTempFileName(const QString& extension) {
  const QUuid id = QUuid::createUuid();
  QString name =
      QString::asprintf("%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", id.data1, id.data2, id.data3, id.data4[0],
                        id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  name += u'.' + (extension.isEmpty() ? u"tmp"_s : extension);
  const QString path = StoragePath::JoinPath(QDir::tempPath(), name);
  (void)port::RemoveFile(path);
  return path;
}

}  // namespace PathUtil
