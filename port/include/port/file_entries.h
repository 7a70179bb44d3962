// Entries of the local disk (files, folders, links) looked at and changed with the Windows
// semantics the storage layer relies on:
//
// - Attribute words keep their Windows bit values. On Linux: DIRECTORY for a directory,
//   READONLY when the owner may not write, HIDDEN for a name that begins with '.', NORMAL
//   for a file with none of these. SYSTEM and ARCHIVE have no Linux meaning and are never set.
// - A read-only entry is protected as on Windows, whoever runs the process: it is not
//   deleted, not overwritten by a copy and not replaced by a move until its read-only
//   attribute is cleared (which gives the owner write permission again).
// - Symbolic links are followed when an entry is looked at; RemoveLinkOnly removes a link
//   itself and never what it points to.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

inline constexpr DWORD kAttrReadOnly = 0x01;
inline constexpr DWORD kAttrHidden = 0x02;
inline constexpr DWORD kAttrSystem = 0x04;
inline constexpr DWORD kAttrDirectory = 0x10;
inline constexpr DWORD kAttrNormal = 0x80;

// 100-ns intervals since 1601-01-01 UTC.
using FileTime = UINT64;

struct ZV_API EntryInfo {
  DWORD attributes = 0;
  UINT64 size = 0;
  FileTime creationTime = 0;
  FileTime lastWriteTime = 0;
  bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

// Information on one entry; nothing when it cannot be read.
ZV_API std::optional<EntryInfo> Stat(const QString& path);
ZV_API std::optional<DWORD> GetAttributes(const QString& path);
// Clears the READONLY attribute (HIDDEN and SYSTEM cannot be cleared on Linux).
ZV_API bool ClearProtectiveAttributes(const QString& path);

ZV_API bool MakeDirectory(const QString& path);
ZV_API bool RemoveDirectory(const QString& path);
// Removes a file or a link; false for a folder and for a read-only file.
ZV_API bool RemoveFile(const QString& path);
// Removes an entry that is a symbolic link (not what it points to); false for anything else.
ZV_API bool RemoveLinkOnly(const QString& path);
ZV_API bool IsSymbolicLink(const QString& path);

// Copies one regular file with its permissions and last-write time.
ZV_API bool CopyFile(const QString& source, const QString& target, bool failIfExists);
// Renames a file or directory; with `copyAllowed` a file is copied and deleted when the
// target lies on another volume.
ZV_API bool MoveFile(const QString& source, const QString& target, bool replaceExisting, bool copyAllowed);

// The absolute, cleaned form of a path (relative paths are taken from the working folder).
ZV_API QString FullPath(const QString& path);
// Free bytes of the volume holding the path.
ZV_API std::optional<UINT64> FreeSpace(const QString& path);

}  // namespace port
