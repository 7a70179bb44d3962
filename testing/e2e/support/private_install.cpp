/*
 * Rebuilds the "bin", "Data" and "Skin" folders of the build under a temporary folder, file by
 * file, and stops at the first one that fails.
 */
#include "private_install.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace e2e {

namespace {

// Makes `to` hold every file below `from`, linked or copied.
bool mirror(const QString& from, const QString& to, bool link) {
  if (!QDir().mkpath(to)) return false;
  QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString source = files.next();
    // The path below `from` is kept: "x/y.db" there becomes "x/y.db" below `to`, and its folder
    // must exist before the link or copy is made.
    const QString target = to + u'/' + QDir(from).relativeFilePath(source);
    if (!QDir().mkpath(QFileInfo(target).path())) return false;
    // Neither call replaces an existing target, so a second make() on the same object fails.
    const bool made = link ? ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0
                           : QFile::copy(source, target);
    if (!made) return false;
  }
  return true;
}

}  // namespace

PrivateInstall::PrivateInstall() : m_root(QStringLiteral(ZV_BIN_DIR "/../e2e-install-XXXXXX")) {}

bool PrivateInstall::make() {
  if (!m_root.isValid()) return false;
  const QString root = m_root.path();
  const QString built = QStringLiteral(ZV_BIN_DIR);
  const QString builtRoot = QFileInfo(built).path();
  return mirror(built, root + QStringLiteral("/bin"), true) &&
         mirror(builtRoot + QStringLiteral("/Data"), root + QStringLiteral("/Data"), false) &&
         mirror(builtRoot + QStringLiteral("/Skin"), root + QStringLiteral("/Skin"), false);
}

}  // namespace e2e
