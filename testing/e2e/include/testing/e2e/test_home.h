// A home of its own for one end-to-end test: HOME and the XDG folders (configuration, data,
// cache, runtime) and the temporary files' folder in a temporary folder, so nothing leaks between tests or to the user.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace e2e {

class TestHome {
 public:
  TestHome();
  bool ok() const { return m_root.isValid(); }
  // The environment of a program started in this home.
  QProcessEnvironment environment() const;
  QString path(const QString& relative) const { return m_root.filePath(relative); }
  // The user's own settings file the client reads its servers from.
  QString settingsFile() const { return path(QStringLiteral("config/zv/netcfg.tdc")); }
  QString logFile() const { return path(QStringLiteral("data/ZV/Logs/zv.KVQ")); }
  // What the clients started in this home wrote on their terminal (standard error).
  QString terminalFile() const { return path(QStringLiteral("terminal.txt")); }
  // The history database of a user.
  QString historyFile(unsigned uin) const;

 private:
  QTemporaryDir m_root;
};

}  // namespace e2e
