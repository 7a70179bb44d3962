// The built installation again in a folder of its own, for a test that lets the upgrade
// program install into it: the program folder's files are hard links (no bytes copied), the
// "Data" and "Skin" folders beside it copies, so nothing the upgrade writes reaches the build.
// The folder lies in the build tree (links cannot cross file systems) and goes with the object.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace e2e {

class PrivateInstall {
 public:
  PrivateInstall();
  // Makes the installation; false when a file cannot be linked or copied.
  [[nodiscard]] bool make();
  QString root() const { return m_root.path(); }
  // The client program of the installation.
  QString program() const { return root() + QStringLiteral("/bin/zv"); }

 private:
  QTemporaryDir m_root;
};

}  // namespace e2e
