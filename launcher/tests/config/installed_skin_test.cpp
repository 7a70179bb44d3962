// The default skin as the built program finds it: in the skin folder beside the programs, and
// in "Skin/" of the installation folder, which the system folder alias ("platformsys:") reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include "shared/path_util.h"

namespace {

TEST(InstalledSkin, EverySkinFileIsInBothSkinFolders) {
  const QDir source(QStringLiteral(ZV_SOURCE_DIR "/skin/default"));
  const QString installRoot = QDir::cleanPath(PathUtil::GetProgramDir() + QStringLiteral("/..")) + u'/';
  const QStringList folders{PathUtil::GetSkinDir(), installRoot + QStringLiteral("Skin/")};
  int files = 0;
  for (QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString relative = source.relativeFilePath(it.next());
    ++files;
    for (const QString& folder : folders)
      EXPECT_TRUE(QFileInfo::exists(folder + relative)) << (folder + relative).toStdString();
  }
  EXPECT_GT(files, 0);
}

}  // namespace
