// The data files the modules open through the installation's data folder ("platformmisc:") as
// the built program finds them: each one the sources name lies in "Data/" of the installation
// folder, so that building the program alone is enough to run it.
#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "shared/path_util.h"
#include "source_tree.h"

namespace {

// The server settings file comes from the installer or the user (servers are not shipped).
const QStringList kSuppliedByTheUser{QStringLiteral("netcfg.tdc")};

TEST(InstalledData, EveryDataFileTheSourcesOpenIsBuilt) {
  const QString root = QStringLiteral(ZV_SOURCE_DIR);
  const QString dataFolder = QDir::cleanPath(PathUtil::GetProgramDir() + QStringLiteral("/../Data")) + u'/';
  static const QRegularExpression named(QStringLiteral(R"re("platformmisc:([^"/]+)")re"));
  std::set<QString> names;
  for (const shipped::SourceFile& file : shipped::ReadSources(root, shipped::SourceFolders(root)))
    for (auto it = named.globalMatch(file.text); it.hasNext();) names.insert(it.next().captured(1));
  for (const QString& name : kSuppliedByTheUser) names.erase(name);

  EXPECT_GE(names.size(), 3u);  // the platform file, the face list and the area table at least
  for (const QString& name : names)
    EXPECT_TRUE(QFileInfo::exists(dataFolder + name)) << (dataFolder + name).toStdString();
}

}  // namespace
