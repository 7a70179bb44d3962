// One install pass: each module's download is copied into its folder below the install root,
// or extracted there when it is a package; every file is written beside its place and renamed
// into it, so a running or mapped module is never rewritten under its process. A file that
// still cannot be replaced is moved aside to "<name>.~" (the path joins the garbage list that
// the client clears later) and the copy is tried again, and put back when that fails too; the
// running program replaces itself by first moving its own file to "~<name>".
#pragma once

#include <QString>
#include <QStringList>

#include "renewkit/module_info.h"
#include "renewkit/upgrade_settings.h"

namespace renewkit {

class ModuleInstaller {
 public:
  ModuleInstaller(const UpgradeFolders& folders, const QString& ownFile);

  // Starts a pass: removes the leftover of an earlier self-replacement, reads the list.
  void Begin();
  bool Install(CModuleInfo& module, bool self);
  // Writes the garbage list, or removes its file when the list is empty.
  bool WriteGarbageList() const;
  const QStringList& Garbage() const { return m_garbage; }
  QString SelfRenamePath() const;

 private:
  bool Attempt(const CModuleInfo& module, const QString& target, const QString& source) const;
  // The path the blocking file went to; empty when it could not be moved.
  QString MoveAside(const QString& blocking);
  void PutBack(const QString& aside, const QString& blocking);

  UpgradeFolders m_folders;
  QString m_ownFile;
  QStringList m_garbage;
};

// A module's folder below the install root ("" or "\sub\dir"); empty optional-like null
// QString when the stored folder would leave the root.
QString InstallTarget(const QString& installRoot, const QString& installFolder);

}  // namespace renewkit
