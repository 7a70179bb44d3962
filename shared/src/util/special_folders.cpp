// The program's folders and the product's roots under the user's folders.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "port/module.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace PathUtil {
namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder.append(u'/');
  return folder;
}

// Creates the last level only; a failure is not reported.
QString EnsureFolder(const QString& folder) {
  if (!QFileInfo::exists(folder)) QDir().mkdir(folder);
  return folder;
}

// The user's folder of `location` + `product`, or the program folder when the user's folder
// is unknown.
QString ProductRoot(QStandardPaths::StandardLocation location, const QString& product) {
  QString base = QStandardPaths::writableLocation(location);
  if (base.isEmpty() || !QDir().mkpath(base)) return GetProgramDir();
  PathUtil::ToSlashes(base);
  return EnsureFolder(WithSlash(base) + product + u'/');
}

}  // namespace

QString GetProgramPath() { return QCoreApplication::applicationFilePath(); }

QString GetProgramDir() {
  const QString folder = port::ProgramFolder();
  return folder.isEmpty() ? QString() : WithSlash(folder);
}

QString GetSkinDir() { return GetProgramDir() + u"Skin/"_s; }
QString GetDataDir() { return GetProgramDir() + u"Data/"_s; }

QString GetAppDataRoot() { return ProductRoot(QStandardPaths::GenericDataLocation, u"ZV"_s); }
QString GetCacheRoot() { return EnsureFolder(GetAppDataRoot() + u"ZV/"_s); }
QString GetUsersRoot() { return EnsureFolder(GetAppDataRoot() + u"Users/"_s); }
QString GetDocumentsRoot() { return ProductRoot(QStandardPaths::DocumentsLocation, u"My ZV Files"_s); }

}  // namespace PathUtil
