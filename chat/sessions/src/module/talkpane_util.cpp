/*
 * Formats a 32-bit number as unsigned decimal text and looks up a writable standard folder through
 * Qt.
 */
#include "module/talkpane_util.h"

namespace talkpane {

QString NumberText(DWORD value) { return QString::number(value); }

bool SpecialFolderPath(QStandardPaths::StandardLocation location, QString& path) {
  const QString folder = QStandardPaths::writableLocation(location);
  if (folder.isEmpty()) return false;
  path = folder;
  return true;
}

}  // namespace talkpane
