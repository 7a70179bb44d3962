/*
 * Turns the path texts of gift records into paths that can be opened, and decides which files
 * count as lying in the picture folder. Two forms are in play: aliased paths, as records keep
 * them, and plain ones for Qt's file classes. The plain folder path comes from PictureFolder, on
 * which the membership test also relies.
 */
#include "gifts/gift_paths.h"

#include <QDir>
#include <QFileInfo>

#include "info/info_common.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace gifts::GiftPaths {

QString Resolve(const QString& picPath) {
  if (StorageBase::FileView::IsFileViewFile(picPath)) return picPath;
  return QString::fromUtf16(PathAlias::GlobalDataMisc) + picPath;
}

QString PictureFolder() {
  const QString folder = StorageBase::File::ConvertToPureFile(QString::fromUtf16(kPictureFolder));
  if (folder.isEmpty() || !StorageBase::FileView::IsFileViewFile(QString::fromUtf16(kPictureFolder))) return {};
  return QDir().mkpath(folder) ? QDir(folder).absolutePath() : QString();
}

bool IsInPictureFolder(const QString& plainPath) {
  const QString folder = PictureFolder();
  const QFileInfo entry(plainPath);
  if (folder.isEmpty() || plainPath.isEmpty() || !entry.exists()) return false;
  // The parent folder is compared, not the entry itself, so a file in a subfolder fails and a link
  // is judged by where it lies.
  const QString parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
  return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}

bool HasPictureFile(IBaseData* item) {
  const QString picPath = contacts::ReadStr(item, u"PicPath");
  return !picPath.isEmpty() && StorageBase::File::IsFileExist(Resolve(picPath));
}

QString DownloadedFile(IBaseData* result) {
  const QString path = contacts::ReadStr(result, u"FilePath");
  return StorageBase::FileView::IsFileViewFile(path) ? StorageBase::File::ConvertToPureFile(path) : path;
}

}  // namespace gifts::GiftPaths
