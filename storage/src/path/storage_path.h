// Path routines shared by the file views, the file system and the enumerators.
//
// Paths inside Storage use '/' as separator. Backslashes that callers or stored data write
// are accepted as separators and turned into '/' where a path meets the file system. An
// absolute path is one that begins with '/'; a relative path is relative to a view's folder.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace StoragePath {

// Every run of '/' and '\' becomes one '/'.
ZV_TEST_API QString NormalizeSeparators(const QString& path);
// folder + '/' + name; no separator is added when the folder is empty or already ends in one.
ZV_TEST_API QString JoinPath(const QString& folder, const QString& name);
// Appends '/' unless the text already ends in one (an empty text becomes "/").
void AppendSeparator(QString& path);
// The text after the last separator; empty when the path ends in one.
ZV_TEST_API QString GetLastComponent(const QString& path);
// The text before the last separator once trailing separators are stripped (no trailing
// separator); empty when no separator remains, which for "/a" means the file-system root.
ZV_TEST_API QString GetParentDir(const QString& path);
// 0 when both name the same path text. File names on Linux are case-sensitive, so the
// comparison is too.
int ComparePath(const QString& a, const QString& b);
bool IsAbsolute(const QString& path);

// Creates the directory and its missing parents. 1 when the directory exists afterwards.
BOOL CreateDirectoryChain(const QString& path);
// Removes the directory tree; stops at the first entry that cannot be removed.
BOOL DeleteDirectoryTree(const QString& path);

// One path component: no separators, wildcards or colons, not only dots and blanks, no
// control characters and no name that Windows reserves for devices.
ZV_TEST_API BOOL IsValidFileName(const QString& name);
// Every component valid, no surrounding blanks, shorter than 260 characters, no colon.
ZV_TEST_API BOOL IsValidPathText(const QString& path);
// A path that cannot leave its base folder: no "..", no wildcards, and a valid path text.
ZV_TEST_API BOOL IsValidRelativePath(const QString& path);

}  // namespace StoragePath
