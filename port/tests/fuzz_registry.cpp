// A registry store file with arbitrary contents: reading and changing it never fails
// unsafely, and a value set is then read back, and gone once deleted.
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "port/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using port::registry::Root;
  // In memory where there is such a folder: every change is written out and synced.
  static const QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                        ? QStringLiteral("/dev/shm/zv-fuzz-registry-XXXXXX")
                                        : QDir::tempPath() + QStringLiteral("/zv-fuzz-registry-XXXXXX"));
  static const QString store = [] {
    const QString path = folder.filePath(QStringLiteral("registry.json"));
    port::registry::SetStorePathForTesting(path);
    return path;
  }();
  {
    QFile file(store);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const QString key = QStringLiteral("Software\\ZV\\Fuzz");
  for (const QString& path : {QString(), QStringLiteral("Software"), key}) {
    (void)port::registry::KeyExists(Root::CurrentUser, path);
    for (const QString& name : port::registry::ValueNames(Root::CurrentUser, path))
      (void)port::registry::Value(Root::CurrentUser, path, name);
    (void)port::registry::SubKeys(Root::CurrentUser, path);
  }
  if (!port::registry::SetValue(Root::CurrentUser, key, QStringLiteral("Name"), QStringLiteral("text"))) std::abort();
  if (port::registry::Value(Root::CurrentUser, key, QStringLiteral("name")) != QStringLiteral("text")) std::abort();
  if (!port::registry::DeleteValue(Root::CurrentUser, key, QStringLiteral("NAME"))) std::abort();
  if (port::registry::Value(Root::CurrentUser, key, QStringLiteral("Name"))) std::abort();
  if (!port::registry::DeleteTree(Root::CurrentUser, QStringLiteral("Software\\ZV")) ||
      port::registry::KeyExists(Root::CurrentUser, key))
    std::abort();
  return 0;
}
