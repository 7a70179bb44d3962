/*
 * Carries out file and directory operations for one view by turning each path into a real one with
 * ResolvePath and passing it to the port and path helpers. Init must run first, because the root
 * and the read-only flag it stores steer the later calls. Most changing operations check that flag
 * before touching the disk. Copies and moves that replace a target share one retry step, and
 * directory copies, imports and exports share one recursive tree copy.
 */
#include "fs/file_system.h"

#include "fs/windows_enum.h"
#include "fs/windows_file.h"
#include "path/storage_path.h"
#include "port/directory_reader.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the BSTR arguments the string type the path helpers take.
QString Text(BSTR value) { return ToQString(value); }

// A copy or move that failed may succeed once the target's protective attributes are
// cleared; only then is it repeated, once.
template <typename Operation>
bool WithAttributeRetry(const QString& target, Operation operation) {
  // The operation runs at most twice. Attributes are looked at only after a failure, so a target
  // without protective ones keeps the first result, and so does a target whose attributes cannot
  // be read.
  if (operation()) return true;
  const auto attributes = port::GetAttributes(target);
  constexpr DWORD kProtective = port::kAttrHidden | port::kAttrSystem | port::kAttrReadOnly;
  if (!attributes || (*attributes & kProtective) == 0) return false;
  if (!port::ClearProtectiveAttributes(target)) return false;
  return operation();
}

bool MoveReplacing(const QString& from, const QString& to) {
  return WithAttributeRetry(to, [&] { return port::MoveFile(from, to, true, true); });
}

bool CopyOverwriting(const QString& from, const QString& to) {
  return WithAttributeRetry(to, [&] { return port::CopyFile(from, to, false); });
}

bool IsDirectory(const QString& path) {
  const auto info = port::Stat(path);
  return info && info->IsDirectory();
}

// Creates a directory whose parent lies inside `boundary` (a folder with its trailing
// separator); anything else is refused.
bool MakeDirWithin(const QString& dir, const QString& boundary) {
  // The separator is added before comparing so that whole folder names match: with boundary
  // "/data/view/", a parent "/data/view2/" is refused, while "/data/view/" itself passes.
  QString parent = StoragePath::GetParentDir(dir);
  StoragePath::AppendSeparator(parent);
  return parent.startsWith(boundary) && StoragePath::CreateDirectoryChain(dir);
}

// Copies the tree below `source` into the existing or creatable folder `target`,
// overwriting files; stops at the first entry that fails. Links to directories are skipped
// so that nothing outside the tree is copied.
HRESULT CopyTree(const QString& source, const QString& target, const QString& boundary) {
  if (!IsDirectory(source)) return E_FAIL;
  // An existing target is accepted without the boundary test; the test applies only where a folder
  // has to be created, including each subfolder reached by the recursion.
  if (!IsDirectory(target) && !MakeDirWithin(target, boundary)) return E_FAIL;
  port::DirectoryReader reader(source);
  if (!reader.IsOpen()) return S_OK;
  while (const auto entry = reader.Next()) {
    // Following these two entries would copy the folder into itself or climb out of it.
    if (entry->name == u"."_s || entry->name == u".."_s) continue;
    const QString from = StoragePath::JoinPath(source, entry->name);
    const QString to = StoragePath::JoinPath(target, entry->name);
    if (entry->info.IsDirectory()) {
      // Tested on the source path, before recursing, which also keeps a link back to a parent
      // folder from causing endless recursion.
      if (port::IsSymbolicLink(from)) continue;
      if (FAILED(CopyTree(from, to, boundary))) return E_FAIL;
    } else if (!CopyOverwriting(from, to)) {
      return E_FAIL;
    }
  }
  return S_OK;
}

}  // namespace

// The root always ends in a separator, which ResolvePath relies on when it appends a relative path
// and CreateDir relies on in its prefix test. The fields are set even when creating the folder
// fails.
BOOL CWindowsFileSystem::Init(const QString& folder, BOOL readOnly) {
  // An empty folder is the file-system root.
  m_root = StoragePath::NormalizeSeparators(folder.isEmpty() ? u"/"_s : folder);
  StoragePath::AppendSeparator(m_root);
  m_readOnly = readOnly;
  return StoragePath::CreateDirectoryChain(m_root);
}

// With root "/data/view/", "a/b.txt" becomes "/data/view/a/b.txt", while "/tmp/x" comes back as it
// is.
QString CWindowsFileSystem::ResolvePath(const QString& path) const {
  const QString p = StoragePath::NormalizeSeparators(path);
  if (StoragePath::IsAbsolute(p)) return p;
  return m_root + p;
}

HRESULT CWindowsFileSystem::CreateDir(BSTR path) {
  if (!path) return E_INVALIDARG;
  const QString p = StoragePath::NormalizeSeparators(Text(path));
  const QString resolved = ResolvePath(p);
  if (StoragePath::IsAbsolute(p)) {
    // An absolute path must stay inside the root; a direct child of the root is inside.
    QString parent = StoragePath::GetParentDir(resolved);
    StoragePath::AppendSeparator(parent);
    // For root "/data/view/", the path "/data/view/a" has the parent "/data/view/" once the
    // separator is added, and passes; "/data/other/a" does not. This comes before the read-only
    // test, so an outside path gives E_INVALIDARG in either kind of view.
    if (!parent.startsWith(m_root)) return E_INVALIDARG;
  }
  if (m_readOnly) return E_FAIL;
  return StoragePath::CreateDirectoryChain(resolved) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::DeleteDir(BSTR path) {
  if (!path) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  const QString resolved = ResolvePath(Text(path));
  // A path that names a plain file also ends here, and the file is left alone.
  if (!IsDirectory(resolved)) return S_OK;
  return StoragePath::DeleteDirectoryTree(resolved) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::RenameDir(BSTR oldPath, BSTR newPath) {
  if (!oldPath || !newPath) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  const QString from = ResolvePath(Text(oldPath));
  QString to = StoragePath::NormalizeSeparators(Text(newPath));
  // A name without a separator is joined to the old parent: renaming "a/b" to "c" gives "a/c".
  // Resolving it like other paths would put it directly under the root.
  if (to.isEmpty() || !to.contains(u'/'))
    to = StoragePath::JoinPath(StoragePath::GetParentDir(from), to);
  else
    to = ResolvePath(to);
  // A rename may not move the folder elsewhere, so both parents must compare equal.
  if (StoragePath::ComparePath(StoragePath::GetParentDir(from), StoragePath::GetParentDir(to)) != 0) return E_FAIL;
  return MoveReplacing(from, to) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::CopyDir(BSTR source, BSTR target) {
  if (!source || !target) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  return CopyTree(ResolvePath(Text(source)), ResolvePath(Text(target)), m_root);
}

HRESULT CWindowsFileSystem::IsDirExist(BSTR path, BOOL* exists) {
  if (!path || !exists) return E_INVALIDARG;
  *exists = IsDirectory(ResolvePath(Text(path))) ? 1 : 0;
  return S_OK;
}

HRESULT CWindowsFileSystem::DeleteFile(BSTR path) {
  if (!path) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  return port::RemoveFile(ResolvePath(Text(path))) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::RenameFile(BSTR oldPath, BSTR newPath) {
  if (!oldPath || !newPath) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  return MoveReplacing(ResolvePath(Text(oldPath)), ResolvePath(Text(newPath))) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::CopyFile(BSTR source, BSTR target, BOOL failIfExists) {
  if (!source || !target) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  const QString from = ResolvePath(Text(source));
  const QString to = ResolvePath(Text(target));
  (void)StoragePath::CreateDirectoryChain(StoragePath::GetParentDir(to));
  // The first attempt obeys the caller's flag. If overwriting is allowed and it fails,
  // CopyOverwriting tries again and, where protective attributes are in the way, once more after
  // clearing them.
  if (port::CopyFile(from, to, failIfExists != 0)) return S_OK;
  if (failIfExists) return E_FAIL;
  return CopyOverwriting(from, to) ? S_OK : E_FAIL;
}

HRESULT CWindowsFileSystem::MoveFile(BSTR source, BSTR target, BOOL failIfExists) {
  if (!source || !target) return E_INVALIDARG;
  if (m_readOnly) return E_FAIL;
  const QString from = ResolvePath(Text(source));
  const QString to = ResolvePath(Text(target));
  // The port call takes "replace existing", the opposite of `failIfExists`, hence the negation.
  // With `failIfExists` set there is no second attempt, so an existing target's attributes are not
  // cleared.
  if (port::MoveFile(from, to, !failIfExists, true)) return S_OK;
  if (failIfExists) return E_FAIL;
  return MoveReplacing(from, to) ? S_OK : E_FAIL;
}

// The 64-bit times are stored as two 32-bit halves; a reader rebuilds one as (high << 32) | low.
// The caller receives the only reference to the new object, and `*status` stays unwritten on
// failure.
HRESULT CWindowsFileSystem::GetStatus(BSTR path, IBaseData** status) {
  if (!path || !status) return E_INVALIDARG;
  const auto info = port::Stat(ResolvePath(Text(path)));
  if (!info) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return E_OUTOFMEMORY;
  (void)data->SetBool(StatusKey::IsDirectory, info->IsDirectory() ? 1 : 0);
  (void)data->SetInt64(StatusKey::FileSize64, INT64(info->size));
  (void)data->SetDword(StatusKey::Attribute, info->attributes);
  (void)data->SetDword(StatusKey::LowDateTime, DWORD(info->lastWriteTime));
  (void)data->SetDword(StatusKey::HighDateTime, DWORD(info->lastWriteTime >> 32));
  (void)data->SetDword(StatusKey::CreationLowDateTime, DWORD(info->creationTime));
  (void)data->SetDword(StatusKey::CreationHighDateTime, DWORD(info->creationTime >> 32));
  *status = data.Detach();
  return S_OK;
}

HRESULT CWindowsFileSystem::IsFileExist(BSTR path, BOOL* exists) {
  if (!path || !exists) return E_INVALIDARG;
  // A directory at this path gives 0, as does a path that cannot be read; the call itself still
  // returns S_OK.
  const auto info = port::Stat(ResolvePath(Text(path)));
  *exists = info && !info->IsDirectory() ? 1 : 0;
  return S_OK;
}

HRESULT CWindowsFileSystem::CreateFile(BSTR path, DWORD flags, IFile** file) {
  if (!path || !file) return E_INVALIDARG;
  const QString resolved = ResolvePath(Text(path));
  (void)StoragePath::CreateDirectoryChain(StoragePath::GetParentDir(resolved));
  // The parent folders are made first, and a failure there is not checked because Open then
  // decides the result. The file gets both the resolved path and the path as the caller wrote it.
  auto object = CWindowsFile::Make();
  if (!object->Open(resolved, Text(path), flags)) return E_FAIL;
  *file = object.Detach();
  return S_OK;
}

// The export and import forms follow the view's read-only rule through the operation they
// stand for: importing into a read-only view fails; exporting out of one works.
HRESULT CWindowsFileSystem::ExportFile(BSTR path, BSTR plainTarget) {
  if (!path || !plainTarget) return E_INVALIDARG;
  const QString from = ResolvePath(Text(path));
  // The target is not resolved against the root, because it names a place outside the view.
  const QString to = StoragePath::NormalizeSeparators(Text(plainTarget));
  (void)StoragePath::CreateDirectoryChain(StoragePath::GetParentDir(to));
  return CopyOverwriting(from, to) ? S_OK : E_FAIL;
}

// The arguments swap places: the view path is the target here. An existing file is overwritten.
HRESULT CWindowsFileSystem::ImportFile(BSTR path, BSTR plainSource) { return CopyFile(plainSource, path, 0); }

HRESULT CWindowsFileSystem::ExportDir(BSTR path, BSTR plainTarget) {
  if (!path || !plainTarget) return E_INVALIDARG;
  const QString from = ResolvePath(Text(path));
  const QString to = StoragePath::NormalizeSeparators(Text(plainTarget));
  // The target folder is created here because CopyTree would refuse to: its parent lies outside
  // the boundary set below.
  if (!IsDirectory(from) || !StoragePath::CreateDirectoryChain(to)) return E_FAIL;
  // The target lies outside this view: the copy is bound to the target folder instead.
  QString boundary = to;
  StoragePath::AppendSeparator(boundary);
  return CopyTree(from, to, boundary);
}

HRESULT CWindowsFileSystem::ImportDir(BSTR path, BSTR plainSource) { return CopyDir(plainSource, path); }

HRESULT CWindowsFileSystem::EnumDir(BSTR path, ITXEnumDirectory** enumerator) {
  if (!path || !enumerator) return E_INVALIDARG;
  *enumerator = CWindowsEnum::Make(ComPtr<CWindowsFileSystem>(this), Text(path)).Detach();
  return S_OK;
}
