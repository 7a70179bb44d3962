/*
 * Creates and removes folder trees and tells files from folders.
 */
#include "folder_tree.h"

#include <QDir>
#include <QFileInfo>

#include "text_paths.h"

namespace renewkit {

void CreateFolderTree(const QString& path) {
  QString normal = NormalizePath(path);
  if (normal.endsWith(u'\\')) normal.chop(1);
  // An empty path, or one that was only a backslash, creates nothing.
  if (normal.isEmpty()) return;
  (void)QDir().mkpath(ToDiskPath(normal));
}

bool DeleteFolderTree(const QString& path) {
  const QFileInfo root(path);
  if (!root.isDir() || root.isSymLink()) return false;
  bool ok = true;
  const QDir dir(path);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // A link is removed as a file: what it points to is not ours to delete.
    if (entry.isDir() && !entry.isSymLink()) {
      // The call stands before `ok`, so an earlier failure does not stop the remaining entries
      // from being removed.
      ok = DeleteFolderTree(entry.filePath()) && ok;
    } else {
      ok = QFile::remove(entry.filePath()) && ok;
    }
  }
  // rmdir removes only an empty folder, so it fails too when an entry is left.
  return QDir().rmdir(path) && ok;
}

bool FileExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path) { return QFileInfo(path).isDir(); }

}  // namespace renewkit
