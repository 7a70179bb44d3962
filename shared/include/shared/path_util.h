// Folders every module computes for itself, the parts of a file path, the rules by which a
// file name or a relative path is accepted, and paths that begin with an alias
// ("UserDataRoot:"). Paths use '/' as separator; '\' written by stored data or callers is
// read as a separator too. Folder results end with '/'.
#pragma once

#include <QString>

namespace PathUtil {

// Full path of the running program's executable.
QString GetProgramPath();
// Folder of the running executable.
QString GetProgramDir();
QString GetSkinDir();  // program folder + "Skin/"
QString GetDataDir();  // program folder + "Data/"
// "<XDG data home>/ZV/", created when missing (program folder when the home is unknown).
QString GetAppDataRoot();
QString GetCacheRoot();  // application-data root + "ZV/", created
QString GetUsersRoot();  // application-data root + "Users/", created
// "<documents>/My ZV Files/", created when missing.
QString GetDocumentsRoot();

// Folder part with a trailing separator (trailing separators of the path ignored), or "".
QString GetDirName(const QString& path);
QString GetFileName(const QString& path);
// Last component without its last extension; "" when it has no '.'.
QString GetFileTitle(const QString& path);
// Extension without the dot; "" when the last component has none.
QString GetFileExt(const QString& path);
// Rewrites every '\' as '/' in place; returns how many it rewrote.
int ToSlashes(QString& path);
// Single '/' separators, except that two separators at the very start stay two.
QString NormalizeSeparators(const QString& path);

// True when acceptable as one path component: not empty, not only dots and spaces, none of
// \ ? | > < : / * ", no reserved device name (con, prn, aux, clock$, nul, com1-9, lpt1-9).
bool IsValidFileName(const QString& name);
// True when every component is a valid file name (a drive prefix "C:" is allowed).
bool IsValidPath(const QString& path);
// True when `path` is valid and cannot leave its base folder: no "..", wildcards, colon or
// leading separator.
bool IsSafeRelativePath(const QString& path);
// A file name that came from outside (a peer's offer, a stored record) as one harmless name
// for a file inside a folder of ours: its last component after either separator; control
// characters and those IsValidFileName refuses replaced by '_'; blanks around it dropped; cut
// to whole characters of at most 255 bytes of UTF-8; nothing or only dots becomes "_"; a
// reserved device name gets a leading '_'. The result always passes IsValidFileName.
QString SafeBaseName(const QString& name);
// "Alias:rest": writes the prefix (with its colon) and the normalised rest and answers
// whether the rest is a safe relative path. A path without an alias of at least two
// characters gives false and writes nothing.
bool SplitAliasPath(const QString& path, QString& prefix, QString& rest);
// The plain forms applied to the rest after an alias (or to the whole path).
QString GetAliasFileName(const QString& path);
QString GetAliasFileTitle(const QString& path);
QString GetAliasFileExt(const QString& path);

}  // namespace PathUtil
