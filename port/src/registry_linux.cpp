#include <mutex>
#include <optional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "port/registry.h"

using namespace Qt::StringLiterals;

namespace port::registry {
namespace {

// A key is {"keys": {name: key, ...}, "values": {name: text, ...}}; the file's top object
// holds one key per root.
const QString kKeys = u"keys"_s;
const QString kValues = u"values"_s;

std::mutex g_pathMutex;
QString g_testPath;

QString RootName(Root root) {
  switch (root) {
    case Root::ClassesRoot:
      return u"HKEY_CLASSES_ROOT"_s;
    case Root::CurrentUser:
      return u"HKEY_CURRENT_USER"_s;
    case Root::LocalMachine:
      return u"HKEY_LOCAL_MACHINE"_s;
  }
  return {};
}

QStringList SplitPath(Root root, const QString& keyPath) {
  QString path = keyPath;
  path.replace(u'/', u'\\');
  QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
  parts.prepend(RootName(root));
  return parts;
}

// The stored spelling of `name` among `object`'s members (case-insensitive), or "".
QString FindName(const QJsonObject& object, const QString& name) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
  return {};
}

// The store's contents; none when the file exists but cannot be read or is not a store.
std::optional<QJsonObject> Read(const QString& path) {
  QFile file(path);
  if (!file.exists()) return QJsonObject();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  if (bytes.trimmed().isEmpty()) return QJsonObject();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

// What readers see: a store that cannot be read reads as empty.
QJsonObject Load() { return Read(StorePath()).value_or(QJsonObject()); }

// The store to change. A file that is not a store is never written over: it is kept aside
// under a new name for the user (its registrations and values may still be recovered) and a
// new store begins. None when even that is not possible.
std::optional<QJsonObject> LoadForChange(const QString& path) {
  if (std::optional<QJsonObject> top = Read(path)) return top;
  const QString kept = path + u".unreadable-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss-zzz"_s);
  if (!QFile::rename(path, kept)) {
    qWarning("Registry store %s cannot be read and cannot be kept aside; it is left unchanged", qUtf8Printable(path));
    return std::nullopt;
  }
  qWarning("Registry store %s cannot be read; it was kept as %s and a new store begins", qUtf8Printable(path),
           qUtf8Printable(kept));
  return QJsonObject();
}

bool Save(const QJsonObject& top) {
  const QString path = StorePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
  return file.commit();
}

// Runs `change` on the key node at `parts` (created when `create`), with the store locked.
// `change` returns whether the store changed.
template <typename Change>
bool Modify(const QStringList& parts, bool create, Change change) {
  const QString path = StorePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QLockFile lock(path + u".lock"_s);
  if (!lock.lock()) return false;
  const std::optional<QJsonObject> top = LoadForChange(path);
  if (!top) return false;

  // Walk down, keeping the chain of nodes to write back.
  std::vector<QJsonObject> chain{QJsonObject{{kKeys, *top}}};
  QStringList names;
  for (const QString& part : parts) {
    const QJsonObject children = chain.back()[kKeys].toObject();
    QString stored = FindName(children, part);
    if (stored.isEmpty()) {
      if (!create) return true;  // nothing to change
      stored = part;
    }
    names.append(stored);
    chain.push_back(children[stored].toObject());
  }
  if (!change(chain.back())) return true;
  // Write the chain back up.
  for (qsizetype i = names.size(); i > 0; --i) {
    QJsonObject children = chain[i - 1][kKeys].toObject();
    children[names[i - 1]] = chain[i];
    chain[i - 1][kKeys] = children;
  }
  return Save(chain[0][kKeys].toObject());
}

std::optional<QJsonObject> Find(Root root, const QString& keyPath) {
  QJsonObject node{{kKeys, Load()}};
  for (const QString& part : SplitPath(root, keyPath)) {
    const QJsonObject children = node[kKeys].toObject();
    const QString stored = FindName(children, part);
    if (stored.isEmpty()) return std::nullopt;
    node = children[stored].toObject();
  }
  return node;
}

}  // namespace

QString StorePath() {
  {
    std::lock_guard guard(g_pathMutex);
    if (!g_testPath.isEmpty()) return g_testPath;
  }
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZV/registry.json"_s;
}

void SetStorePathForTesting(const QString& path) {
  std::lock_guard guard(g_pathMutex);
  g_testPath = path;
}

bool SetValue(Root root, const QString& keyPath, const QString& name, const QString& text) {
  return Modify(SplitPath(root, keyPath), true, [&](QJsonObject& node) {
    QJsonObject values = node[kValues].toObject();
    const QString stored = FindName(values, name);
    // A value already stored as it stands leaves the file alone (no write, no flush).
    if (values.contains(name) && values[name] == QJsonValue(text)) return false;
    if (!stored.isEmpty()) values.remove(stored);
    values[name] = text;
    node[kValues] = values;
    return true;
  });
}

bool CreateKey(Root root, const QString& keyPath) {
  return Modify(SplitPath(root, keyPath), true, [](QJsonObject& node) {
    if (!node.contains(kKeys)) node[kKeys] = QJsonObject();
    return true;
  });
}

std::optional<QString> Value(Root root, const QString& keyPath, const QString& name) {
  const auto node = Find(root, keyPath);
  if (!node) return std::nullopt;
  const QJsonObject values = (*node)[kValues].toObject();
  const QString stored = FindName(values, name);
  if (stored.isEmpty() && !values.contains(name)) return std::nullopt;
  return values[stored.isEmpty() ? name : stored].toString();
}

bool KeyExists(Root root, const QString& keyPath) { return Find(root, keyPath).has_value(); }

QStringList SubKeys(Root root, const QString& keyPath) {
  const auto node = Find(root, keyPath);
  return node ? (*node)[kKeys].toObject().keys() : QStringList();
}

QStringList ValueNames(Root root, const QString& keyPath) {
  const auto node = Find(root, keyPath);
  return node ? (*node)[kValues].toObject().keys() : QStringList();
}

bool DeleteTree(Root root, const QString& keyPath) {
  QStringList parents = SplitPath(root, keyPath);
  if (parents.size() < 2) return false;  // never a whole root
  const QString name = parents.takeLast();
  return Modify(parents, false, [&](QJsonObject& node) {
    QJsonObject children = node[kKeys].toObject();
    const QString stored = FindName(children, name);
    if (stored.isEmpty()) return false;
    children.remove(stored);
    node[kKeys] = children;
    return true;
  });
}

bool DeleteValue(Root root, const QString& keyPath, const QString& name) {
  return Modify(SplitPath(root, keyPath), false, [&](QJsonObject& node) {
    QJsonObject values = node[kValues].toObject();
    const QString stored = FindName(values, name);
    if (stored.isEmpty() && !values.contains(name)) return false;
    values.remove(stored.isEmpty() ? name : stored);
    node[kValues] = values;
    return true;
  });
}

}  // namespace port::registry
