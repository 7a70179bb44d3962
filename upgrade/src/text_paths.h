// Path texts as the upgrade's stored data writes them (backslashes) and as the disk takes
// them ('/'): normalisation, directory and file-name parts, and the check that a name taken
// from a package or the server stays inside its folder.
#pragma once

#include <QString>

namespace renewkit {

// Backslash form: '/' becomes '\', leading blanks go, runs of backslashes after the first two
// characters collapse, "..\" removes the component before it and ".\" disappears.
QString NormalizePath(const QString& path);
// The text up to and including the last separator ('/' or '\'), in backslash form.
QString DirectoryPart(const QString& path);
// The text after the last separator ('/' or '\').
QString FileNamePart(const QString& path);
// A stored path on disk: backslashes become '/'.
QString ToDiskPath(const QString& path);
// True when `name` is a relative path that stays below its folder: not empty, no leading
// separator, no drive letter, no empty, "." or ".." step.
bool IsContainedName(const QString& name);

}  // namespace renewkit
