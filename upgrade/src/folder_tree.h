// Folders and files on disk for the upgrade: a whole folder tree made or removed at once,
// and the existence tests that tell files from folders.
#pragma once

#include <QString>

namespace renewkit {

// Creates `path` (stored form accepted: it is normalised and turned to '/') with every
// missing parent; a folder that cannot be made is not reported, the later file step fails.
void CreateFolderTree(const QString& path);
// Removes the folder with everything in it; true only when every removal succeeded.
bool DeleteFolderTree(const QString& path);
bool FileExists(const QString& path);
bool FolderExists(const QString& path);

}  // namespace renewkit
