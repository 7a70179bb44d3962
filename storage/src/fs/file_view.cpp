// The exported operations on aliased paths: splitting and resolving, and the file and
// directory operations, which go to the file system of the view a path names.
#include "storage/file_view.h"

#include "fs/file_system_mgr.h"
#include "interfaces/storage_file.h"
#include "log/storage_log.h"
#include "path/storage_path.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace StorageBase {
namespace {

// Holds the target argument of a rename, move or copy after splitting. When aliased is true, alias
// keeps its closing colon, as SplitQNC returns it, and can be compared directly with a source
// alias. When aliased is false, alias is cleared and rest is the whole target text.
struct Target {
  bool valid = true;
  bool aliased = false;
  QString alias;
  QString rest;
};

// A target that does not split is a path in the source's view, or a plain absolute path.
Target ReadTarget(const QString& target) {
  Target t;
  t.aliased = Misc::SplitQNC(target, t.alias, t.rest);
  // Text that did not split passes when it is absolute or when its first colon is at index -1, 0
  // or 1. So "sub/a.txt" without a colon (-1) goes through, while a relative "Data:" plus a bad
  // rest has its colon at 4 and fails.
  if (!t.aliased) {
    t.alias.clear();
    t.rest = target;
    // A relative target that carries an alias whose rest failed the checks is refused
    // rather than read as a folder name inside the source's view.
    t.valid = StoragePath::IsAbsolute(target) || target.indexOf(u':') < 2;
  }
  return t;
}

void LogCopy(const char16_t* step) { StorageLog::Write(StorageLog::kLevelFailure, u"err", QString::fromUtf16(step)); }

// Runs call on the file system of the view that path names and hands it the part after the alias.
// It returns 0 without running call when the path does not split or no file system is found, so
// the lambdas only deal with the result of the operation itself.
template <typename Call>
BOOL OnView(const QString& path, Call call) {
  QString alias;
  QString rest;
  if (!Misc::SplitQNC(path, alias, rest)) return 0;
  // The ComPtr keeps its reference until call has returned, so the file system object outlives the
  // operation.
  const ComPtr<CWindowsFileSystem> fs = CIMFileSystemMgr::Instance().FileSystem(alias);
  if (!fs) return 0;
  return call(*fs, BStr(rest));
}

}  // namespace

namespace FileView {

// The type and the last argument are unnamed and have no effect; the result depends only on
// folder, name and readOnly.
BOOL CreateFileView(FILESYSTEM_TYPE, const QString& folder, const QString& name, int readOnly, int) {
  return CIMFileSystemMgr::Instance().CreateView(folder, name, readOnly) ? 1 : 0;
}

BOOL DeleteFileView(const QString& name) { return CIMFileSystemMgr::Instance().DeleteView(name) ? 1 : 0; }

BOOL IsFileViewExist(const QString& name) { return CIMFileSystemMgr::Instance().Find(name) ? 1 : 0; }

// The path needs an alias with its colon, and the view is looked up by that alias. FILESYSTEM_NONE
// stands both for a path that does not split and for an alias with no view.
FILESYSTEM_TYPE GetFileViewType(const QString& path) {
  QString alias;
  QString rest;
  if (!Misc::SplitQNC(path, alias, rest)) return FILESYSTEM_NONE;
  const tagFileViewEntry* view = CIMFileSystemMgr::Instance().Find(alias);
  return view ? view->type : FILESYSTEM_NONE;
}

// Tells only whether the path belongs to a known view. The rest of the path is checked for form
// but not looked up on disk; IsFileExist and IsDirExist do that.
BOOL IsFileViewFile(const QString& path) { return GetFileViewType(path) != FILESYSTEM_NONE ? 1 : 0; }

}  // namespace FileView

namespace Misc {

BOOL SplitQNC(const QString& path, QString& alias, QString& rest) {
  const qsizetype colon = path.indexOf(u':');
  // An index of -1 means there is no colon. Asking for at least two characters before it keeps a
  // drive path such as "C:/x", with its colon at 1, from being taken for an alias.
  if (colon < 2) return 0;
  qsizetype start = colon + 1;
  // Linux has no network paths: every separator right after the colon is dropped, so the
  // rest is always relative to the view's folder.
  while (start < path.size() && (path[start] == u'/' || path[start] == u'\\')) ++start;
  QString r = StoragePath::NormalizeSeparators(path.mid(start));
  if (r.isNull()) r = u""_s;
  // Checked after the separators are normalized, so both ways of writing a path meet the same
  // test. OnView and the rename and copy helpers rely on this check and do not repeat it.
  if (!StoragePath::IsValidRelativePath(r)) return 0;
  alias = path.left(colon + 1);
  rest = r;
  return 1;
}

// Takes the view's name, not a path in it, so nothing is split here. The folder comes back with a
// closing separator, and it is left untouched when the view is unknown or of another type.
BOOL GetFileViewDirectory(const QString& name, QString& folder) {
  const tagFileViewEntry* view = CIMFileSystemMgr::Instance().Find(name);
  if (!view || view->type != FILESYSTEM_WINDOWS) return 0;
  folder = ViewFolder(*view);
  StoragePath::AppendSeparator(folder);
  return 1;
}

}  // namespace Misc

namespace Dir {

BOOL GetFSDir(const QString& name, QString& folder) { return Misc::GetFileViewDirectory(name, folder); }

BOOL CreateDir(const QString& path) {
  return OnView(path, [](CWindowsFileSystem& fs, const BStr& rest) { return SUCCEEDED(fs.CreateDir(rest.get())); });
}

BOOL DeleteDir(const QString& path) {
  return OnView(path, [](CWindowsFileSystem& fs, const BStr& rest) { return SUCCEEDED(fs.DeleteDir(rest.get())); });
}

// A result of 0 covers an unknown view, a failed query and a missing folder alike; a caller cannot
// tell them apart.
BOOL IsDirExist(const QString& path) {
  return OnView(path, [](CWindowsFileSystem& fs, const BStr& rest) {
    BOOL exists = 0;
    return SUCCEEDED(fs.IsDirExist(rest.get(), &exists)) && exists;
  });
}

BOOL EnumDir(const QString& path, ITXEnumDirectory** enumerator) {
  if (!enumerator) return 0;
  // Capturing enumerator by reference is sound because OnView runs the lambda before it returns.
  return OnView(
      path, [&](CWindowsFileSystem& fs, const BStr& rest) { return SUCCEEDED(fs.EnumDir(rest.get(), enumerator)); });
}

}  // namespace Dir

namespace {

// Renames and moves stay inside one view.
template <typename Call>
BOOL InOneView(const QString& source, const QString& target, Call call) {
  QString alias;
  QString rest;
  if (!Misc::SplitQNC(source, alias, rest)) return 0;
  const Target t = ReadTarget(target);
  // A target without an alias is taken to lie in the source's view, so "Data:a" may go to "b" or
  // "Data:b" but not to "Logs:b". The comparison is case-sensitive: "data:" and "Data:" count as
  // two views here.
  if (!t.valid || (t.aliased && t.alias != alias)) return 0;
  const ComPtr<CWindowsFileSystem> fs = CIMFileSystemMgr::Instance().FileSystem(alias);
  if (!fs) return 0;
  return SUCCEEDED(call(*fs, BStr(rest), BStr(t.rest))) ? 1 : 0;
}

// Copies inside the source's view, or into the target's view through its import.
template <typename Within, typename Import>
BOOL Copy(const QString& source, const QString& target, bool logSteps, Within within, Import import) {
  if (logSteps) LogCopy(u"1 CIMFileSystemMgr::CopyFile");
  QString alias;
  QString rest;
  if (!Misc::SplitQNC(source, alias, rest)) return 0;
  const Target t = ReadTarget(target);
  if (!t.valid) return 0;
  auto& manager = CIMFileSystemMgr::Instance();
  BOOL result = 0;
  // An unaliased target stays with the source's file system, so only a target with a different
  // alias takes the import path.
  if (!t.aliased || t.alias == alias) {
    const ComPtr<CWindowsFileSystem> fs = manager.FileSystem(alias);
    result = fs && SUCCEEDED(within(*fs, BStr(rest), BStr(t.rest))) ? 1 : 0;
  } else {
    if (logSteps) LogCopy(u"2 CIMFileSystemMgr::CopyFile");
    const tagFileViewEntry* sourceView = manager.Find(alias);
    if (!sourceView) return 0;
    const ComPtr<CWindowsFileSystem> targetFs = manager.FileSystem(t.alias);
    // The import gets its source as a plain disk path, because the target's file system is not the
    // one the source's alias belongs to. A relative rest is therefore joined to the source view's
    // folder first.
    const QString plainSource =
        StoragePath::IsAbsolute(rest) ? rest : StoragePath::JoinPath(Misc::ViewFolder(*sourceView), rest);
    result = targetFs && SUCCEEDED(import(*targetFs, BStr(t.rest), BStr(plainSource))) ? 1 : 0;
  }
  // Written whether the copy worked or not, but the early returns skip it. Step 1 without step 7
  // in the log means a source that did not split, a refused target or an unknown source view.
  if (logSteps) LogCopy(u"7 CIMFileSystemMgr::CopyFile");
  return result;
}

}  // namespace

BOOL Dir::RenameDir(const QString& source, const QString& target) {
  return InOneView(source, target, [](CWindowsFileSystem& fs, const BStr& from, const BStr& to) {
    return fs.RenameDir(from.get(), to.get());
  });
}

// The two lambdas take their paths in opposite order: within one view it is source then target,
// for the import it is target then source. Both are BStr, so the compiler would not notice a swap.
BOOL Dir::CopyDir(const QString& source, const QString& target) {
  return Copy(
      source, target, false,
      [](CWindowsFileSystem& fs, const BStr& from, const BStr& to) { return fs.CopyDir(from.get(), to.get()); },
      [](CWindowsFileSystem& fs, const BStr& to, const BStr& plain) { return fs.ImportDir(to.get(), plain.get()); });
}

namespace File {

// Gives back the input unchanged when it has no alias or its view is unknown, so callers may pass
// plain disk paths too.
QString ConvertToPureFile(const QString& path) {
  QString alias;
  QString rest;
  if (!Misc::SplitQNC(path, alias, rest)) return path;
  const tagFileViewEntry* view = CIMFileSystemMgr::Instance().Find(alias);
  if (!view || view->type != FILESYSTEM_WINDOWS) return path;
  return StoragePath::JoinPath(Misc::ViewFolder(*view), rest);
}

BOOL DeleteFileW(const QString& path) {
  return OnView(path, [](CWindowsFileSystem& fs, const BStr& rest) { return SUCCEEDED(fs.DeleteFile(rest.get())); });
}

BOOL RenameFile(const QString& source, const QString& target) {
  return InOneView(source, target, [](CWindowsFileSystem& fs, const BStr& from, const BStr& to) {
    return fs.RenameFile(from.get(), to.get());
  });
}

// Any nonzero failIfExists is reduced to 1 before it reaches the file system.
BOOL MoveFileW(const QString& source, const QString& target, int failIfExists) {
  return InOneView(source, target, [&](CWindowsFileSystem& fs, const BStr& from, const BStr& to) {
    return fs.MoveFile(from.get(), to.get(), failIfExists ? 1 : 0);
  });
}

BOOL CopyFileW(const QString& source, const QString& target, int failIfExists) {
  // A copy across views always overwrites: the import does not take the flag.
  return Copy(
      source, target, true,
      [&](CWindowsFileSystem& fs, const BStr& from, const BStr& to) {
        return fs.CopyFile(from.get(), to.get(), failIfExists ? 1 : 0);
      },
      [](CWindowsFileSystem& fs, const BStr& to, const BStr& plain) { return fs.ImportFile(to.get(), plain.get()); });
}

BOOL GetStatus(const QString& path, tagFileStatus* status) {
  if (!status) return 0;
  return OnView(path, [&](CWindowsFileSystem& fs, const BStr& rest) {
    ComPtr<IBaseData> data;
    if (FAILED(fs.GetStatus(rest.get(), data.Put())) || !data) return false;
    BOOL isDirectory = 0;
    INT64 size = 0;
    DWORD attribute = 0;
    // Values are gathered in a local and copied out in one go, so the caller's structure stays as
    // it was if the status cannot be read. The getters' results are ignored: a missing directory
    // flag, size or attribute is reported as 0.
    tagFileStatus read;
    (void)data->GetBool(StatusKey::IsDirectory, &isDirectory);
    (void)data->GetInt64(StatusKey::FileSize64, &size);
    (void)data->GetDword(StatusKey::Attribute, &attribute);
    (void)data->GetDword(StatusKey::LowDateTime, &read.ftLastWriteTime.dwLowDateTime);
    (void)data->GetDword(StatusKey::HighDateTime, &read.ftLastWriteTime.dwHighDateTime);
    (void)data->GetDword(StatusKey::CreationLowDateTime, &read.ftCreationTime.dwLowDateTime);
    (void)data->GetDword(StatusKey::CreationHighDateTime, &read.ftCreationTime.dwHighDateTime);
    read.bIsDirectory = isDirectory ? 1 : 0;
    read.nFileSize64 = UINT64(size);
    read.dwAttribute = attribute;
    *status = read;
    return true;
  });
}

BOOL IsFileExist(const QString& path) {
  return OnView(path, [](CWindowsFileSystem& fs, const BStr& rest) {
    BOOL exists = 0;
    return SUCCEEDED(fs.IsFileExist(rest.get(), &exists)) && exists;
  });
}

BOOL CreateFileW(const QString& path, DWORD flags, IFile** file) {
  if (!file) return 0;
  return OnView(path, [&](CWindowsFileSystem& fs, const BStr& rest) {
    return SUCCEEDED(fs.CreateFile(rest.get(), flags, file));
  });
}

}  // namespace File
}  // namespace StorageBase
