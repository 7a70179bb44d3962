// Configurable filter procedures: "DataProcessFillters/config.ini" beside the program names,
// per section, a library ("dll") and one of its exported procedures ("proc").
#include "data_filter.h"

#include <QDir>
#include <QFileInfo>

#include "common/module_util.h"
#include "loaded_modules.h"
#include "port/codepage.h"
#include "port/ini_file.h"
#include "port/module.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace {

// Whether the configuration file exists is tested once per process (main thread).
enum class ConfigState { Untested, Usable, Unusable };
ConfigState g_configState = ConfigState::Untested;
QString g_folderForTesting;

QString FilterFolder() {
  if (!g_folderForTesting.isEmpty()) return g_folderForTesting + u'/';
  return PathUtil::GetProgramDir() + u"DataProcessFillters/"_s;
}

// The library file a "dll" value names: a bare file name lives in the filter folder; a
// relative path is taken from the program's folder, never from the current directory.
QString LibraryPath(const QString& folder, QString dll) {
  dll.replace(u'\\', u'/');
  if (!dll.contains(u'/')) return folder + dll;
  return QDir::isRelativePath(dll) ? PathUtil::GetProgramDir() + dll : dll;
}

}  // namespace

namespace services {

void SetDataFilterFolderForTesting(const QString& folder) {
  g_folderForTesting = folder;
  g_configState = ConfigState::Untested;
}

}  // namespace services

namespace ModuleUtil {

void* GetDataFilterProc(const char* section) {
  const QString folder = FilterFolder();
  const QString configPath = folder + u"config.ini"_s;
  if (g_configState == ConfigState::Untested)
    g_configState = QFileInfo(configPath).isFile() ? ConfigState::Usable : ConfigState::Unusable;
  if (g_configState != ConfigState::Usable || !section) return nullptr;

  const auto config = port::IniFile::Load(configPath);
  if (!config) return nullptr;
  const QString name = port::FromCp936(QByteArray(section));
  const QString dll = config->ReadString(name, u"dll"_s, {}, 260);
  const QString proc = config->ReadString(name, u"proc"_s, {}, 256);
  if (dll.isEmpty() || proc.isEmpty()) return nullptr;

  const port::Module* library = services::LoadedModule(LibraryPath(folder, dll));
  return library ? library->Symbol(port::ToCp936(proc).constData()) : nullptr;
}

}  // namespace ModuleUtil
