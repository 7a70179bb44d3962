// Path aliases and the file and directory operations on aliased paths.
//
// A path begins with an alias, a name of at least two characters ending in a colon
// ("UserDataRoot:", "platformsys:"), followed by a path relative to the folder the alias
// stands for. Separators may be '/' or '\'. "OSRoot:" stands for the file-system root.
// Results are 1 for success and 0 for failure unless stated.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IFile;
struct ITXEnumDirectory;
struct tagFileStatus;

enum FILESYSTEM_TYPE : DWORD {
  FILESYSTEM_NONE = 0,  // the path names no view
  FILESYSTEM_WINDOWS = 1,
};

// The alias names shared by all modules.
namespace PathAlias {
inline constexpr char16_t OSRoot[] = u"OSRoot:";
inline constexpr char16_t Platform[] = u"platform:";
inline constexpr char16_t PlatformMisc[] = u"platformmisc:";
inline constexpr char16_t PlatformSys[] = u"platformsys:";
inline constexpr char16_t GlobalDataRoot[] = u"GlobalDataRoot:";
inline constexpr char16_t GlobalDataRegistry[] = u"GlobalDataRegistry:";
inline constexpr char16_t GlobalDataMisc[] = u"GlobalDataMisc:";
inline constexpr char16_t GlobalSysRoot[] = u"GlobalSysRoot:";
inline constexpr char16_t GlobalSysMisc[] = u"GlobalSysMisc:";
inline constexpr char16_t GlobalSysTemp[] = u"GlobalSysTemp:";
inline constexpr char16_t UserDataRoot[] = u"UserDataRoot:";
inline constexpr char16_t UserDataMisc[] = u"UserDataMisc:";
inline constexpr char16_t UserDataImage[] = u"UserDataImage:";
inline constexpr char16_t UserDataFileRecv[] = u"UserDataFileRecv:";
inline constexpr char16_t UserDataCustomFace[] = u"UserDataCustomFace:";
inline constexpr char16_t UserDataCustomFaceRecv[] = u"UserDataCustomFaceRecv:";
inline constexpr char16_t UserDataRecording[] = u"UserDataRecording:";
inline constexpr char16_t UserSysRoot[] = u"UserSysRoot:";
inline constexpr char16_t UserSysWinTemp[] = u"UserSysWinTemp:";
}  // namespace PathAlias

namespace StorageBase {

namespace FileView {
// Registers a folder under an alias name such as "UserDataRoot:" and creates the folder.
// An empty folder stands for the file-system root. 0 when the name is taken.
ZV_API BOOL CreateFileView(FILESYSTEM_TYPE type, const QString& folder, const QString& name, int readOnly,
                           int reserved);
ZV_API BOOL DeleteFileView(const QString& name);
ZV_API BOOL IsFileViewExist(const QString& name);
// FILESYSTEM_NONE when the path does not split or names no view.
ZV_TEST_API FILESYSTEM_TYPE GetFileViewType(const QString& path);
// 1 when the path's alias names a registered view (the file need not exist).
ZV_API BOOL IsFileViewFile(const QString& path);
}  // namespace FileView

namespace Misc {
// The alias (with its colon) and the checked rest of an aliased path.
ZV_API BOOL SplitQNC(const QString& path, QString& alias, QString& rest);
// The view's folder with a trailing separator.
ZV_TEST_API BOOL GetFileViewDirectory(const QString& name, QString& folder);
}  // namespace Misc

namespace Dir {
BOOL GetFSDir(const QString& name, QString& folder);
ZV_API BOOL CreateDir(const QString& path);
ZV_TEST_API BOOL DeleteDir(const QString& path);
ZV_TEST_API BOOL RenameDir(const QString& source, const QString& target);
ZV_TEST_API BOOL CopyDir(const QString& source, const QString& target);
ZV_API BOOL IsDirExist(const QString& path);
// The caller releases the enumerator.
ZV_TEST_API BOOL EnumDir(const QString& path, ITXEnumDirectory** enumerator);
}  // namespace Dir

// A target path without alias names a path in the source's view (relative to its folder)
// or, when absolute, a plain path of the operating system.
namespace File {
// The plain path an aliased path stands for; any other path unchanged.
ZV_API QString ConvertToPureFile(const QString& path);
ZV_API BOOL DeleteFileW(const QString& path);
ZV_API BOOL RenameFile(const QString& source, const QString& target);
ZV_API BOOL CopyFileW(const QString& source, const QString& target, int failIfExists);
ZV_TEST_API BOOL MoveFileW(const QString& source, const QString& target, int failIfExists);
// Leaves the status untouched on failure.
ZV_API BOOL GetStatus(const QString& path, tagFileStatus* status);
ZV_API BOOL IsFileExist(const QString& path);
// Flags: see FileOpen in storage/file.h. The caller releases the file object.
ZV_API BOOL CreateFileW(const QString& path, DWORD flags, IFile** file);
}  // namespace File

}  // namespace StorageBase
