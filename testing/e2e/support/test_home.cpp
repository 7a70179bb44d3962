#include "testing/e2e/test_home.h"

#include <QDir>
#include <QFile>

namespace e2e {

TestHome::TestHome() {
  for (const char* folder : {"config", "data", "cache", "runtime", "tmp", "Documents"})
    QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
  QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment TestHome::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), m_root.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
  env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
  // Offscreen, unless the run gives the clients an X server (the screenshot scenario).
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("ZV_E2E_PLATFORM", QStringLiteral("offscreen")));
  // Remote pages (the gift page) run in the web engine, which refuses to run as root with its
  // sandbox, and whose own code (not built with the sanitizer) frees some objects with a size
  // other than the one it allocated them with.
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("new_delete_type_mismatch=0"));
  return env;
}

QString TestHome::historyFile(unsigned uin) const {
  return path(QStringLiteral("Documents/My ZV Files/Profile/%1/history.db").arg(uin));
}

}  // namespace e2e
