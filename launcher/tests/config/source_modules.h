// The modules of the installed program and the source folders each is built from.
#pragma once

#include <vector>

#include <QFileInfo>
#include <QStringList>

#include "port/module.h"
#include "source_tree.h"

namespace shipped {

struct ModuleSources {
  const char16_t* file;  // in the program folder
  QStringList folders;
};

// "shared" is compiled into every module; its code is counted with Common's. "media/common" is
// compiled into Audio and Fauxcam; its code is counted with Audio's.
inline const std::vector<ModuleSources>& SourceModules() {
  static const std::vector<ModuleSources> modules{
      {u"libCommon.so", {QStringLiteral("platform"), QStringLiteral("shared")}},
      {u"libNetWork.so", {QStringLiteral("network")}},
      {u"libStorage.so", {QStringLiteral("storage")}},
      {u"libKernel.so", {QStringLiteral("kernel")}},
      {u"libSundrix.so", {QStringLiteral("misc")}},
      {u"libHomedeck.so", {QStringLiteral("mainwindow")}},
      {u"libTalkpane.so", {QStringLiteral("chat")}},
      {u"libNotibar.so", {QStringLiteral("tray")}},
      {u"libWidgetry.so", {QStringLiteral("controls")}},
      {u"libLookkit.so", {QStringLiteral("skin")}},
      {u"zv", {QStringLiteral("launcher")}},
      {u"libMarshald.so", {QStringLiteral("host")}},
      {u"libPeerway.so", {QStringLiteral("peer")}},
      {u"libAudio.so", {QStringLiteral("media/audio"), QStringLiteral("media/common")}},
      {u"libFauxcam.so", {QStringLiteral("media/video")}},
      {u"libStock.so", {QStringLiteral("stock")}},
      {u"libTunebox.so", {QStringLiteral("media/tunebox")}},
      {u"libTonejack.so", {QStringLiteral("media/tonejack")}},
      {u"renewkit", {QStringLiteral("upgrade")}},
      {u"libGrabfilter.so", {QStringLiteral("media/grabfilter")}},
      {u"libClipvault.so", {QStringLiteral("media/clipvault")}},
      {u"libCamera.so", {QStringLiteral("media/camera")}},
  };
  return modules;
}

// Folders that build no module of the installed program: the platform layer, test support,
// tools and the build's own files.
inline const QStringList& NoModuleFolders() {
  static const QStringList folders{QStringLiteral("port"), QStringLiteral("testing"), QStringLiteral("tools"),
                                   QStringLiteral("cmake")};
  return folders;
}

// The source folders of every module, built or not.
inline QStringList ModuleFolders() {
  QStringList folders;
  for (const ModuleSources& m : SourceModules()) folders << m.folders;
  return folders;
}

// The module files that lie in the program folder.
inline QStringList BuiltModules() {
  QStringList built;
  for (const ModuleSources& m : SourceModules())
    if (QFileInfo::exists(port::ProgramFolder() + u'/' + QString::fromUtf16(m.file)))
      built << QString::fromUtf16(m.file);
  return built;
}

// The module file that a source file is built into; empty for none.
inline QString ModuleOf(const QString& path) {
  for (const ModuleSources& m : SourceModules())
    for (const QString& folder : m.folders)
      if (path.startsWith(folder + u'/')) return QString::fromUtf16(m.file);
  return {};
}

// The sources of every module folder, read once for the whole test program.
inline const std::vector<SourceFile>& ModuleSourceFiles() {
  static const std::vector<SourceFile> files = ReadSources(QStringLiteral(ZV_SOURCE_DIR), ModuleFolders());
  return files;
}

// The files that declare interfaces and class identifiers: the interface tree, the modules' and
// the platform layer's (IUnknown, IDispatch).
inline std::vector<SourceFile> InterfaceSourceFiles() {
  std::vector<SourceFile> files =
      ReadSources(QStringLiteral(ZV_SOURCE_DIR), {QStringLiteral("port"), QStringLiteral("interfaces")});
  files.insert(files.end(), ModuleSourceFiles().begin(), ModuleSourceFiles().end());
  return files;
}

// The interface tree (whose helpers forward look-ups) and every module's sources.
inline std::vector<SourceFile> InterfaceTreeAndModuleFiles() {
  std::vector<SourceFile> files = ReadSources(QStringLiteral(ZV_SOURCE_DIR), {QStringLiteral("interfaces")});
  files.insert(files.end(), ModuleSourceFiles().begin(), ModuleSourceFiles().end());
  return files;
}

}  // namespace shipped
