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

QString rootName(Root root) {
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

QStringList splitPath(Root root, const QString& keyPath) {
  QString path = keyPath;
  path.replace(u'/', u'\\');
  QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
  parts.prepend(rootName(root));
  return parts;
}

// The stored spelling of `name` among `object`'s members (case-insensitive), or "".
QString findName(const QJsonObject& object, const QString& name) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
  return {};
}

// The store's contents; none when the file exists but cannot be read or is not a store.
std::optional<QJsonObject> read(const QString& path) {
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
QJsonObject load() { return read(storePath()).value_or(QJsonObject()); }

// The store to change. A file that is not a store is never written over: it is kept aside
// under a new name for the user (its registrations and values may still be recovered) and a
// new store begins. None when even that is not possible.
std::optional<QJsonObject> loadForChange(const QString& path) {
  if (std::optional<QJsonObject> top = read(path)) return top;
  const QString kept = path + u".unreadable-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss-zzz"_s);
  if (!QFile::rename(path, kept)) {
    qWarning("Registry store %s cannot be read and cannot be kept aside; it is left unchanged", qUtf8Printable(path));
    return std::nullopt;
  }
  qWarning("Registry store %s cannot be read; it was kept as %s and a new store begins", qUtf8Printable(path),
           qUtf8Printable(kept));
  return QJsonObject();
}

bool save(const QJsonObject& top) {
  const QString path = storePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
  return file.commit();
}

// Runs `change` on the key node at `parts` (created when `create`), with the store locked.
// `change` returns whether the store changed.
template <typename Change>
bool modify(const QStringList& parts, bool create, Change change) {
  const QString path = storePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QLockFile lock(path + u".lock"_s);
  if (!lock.lock()) return false;
  const std::optional<QJsonObject> top = loadForChange(path);
  if (!top) return false;

  // Walk down, keeping the chain of nodes to write back.
  std::vector<QJsonObject> chain{QJsonObject{{kKeys, *top}}};
  QStringList names;
  for (const QString& part : parts) {
    const QJsonObject children = chain.back()[kKeys].toObject();
    QString stored = findName(children, part);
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
  return save(chain[0][kKeys].toObject());
}

std::optional<QJsonObject> find(Root root, const QString& keyPath) {
  QJsonObject node{{kKeys, load()}};
  for (const QString& part : splitPath(root, keyPath)) {
    const QJsonObject children = node[kKeys].toObject();
    const QString stored = findName(children, part);
    if (stored.isEmpty()) return std::nullopt;
    node = children[stored].toObject();
  }
  return node;
}

}  // namespace

QString storePath() {
  {
    std::lock_guard guard(g_pathMutex);
    if (!g_testPath.isEmpty()) return g_testPath;
  }
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZV/registry.json"_s;
}

void setStorePathForTesting(const QString& path) {
  std::lock_guard guard(g_pathMutex);
  g_testPath = path;
}

bool setValue(Root root, const QString& keyPath, const QString& name, const QString& text) {
  return modify(splitPath(root, keyPath), true, [&](QJsonObject& node) {
    QJsonObject values = node[kValues].toObject();
    const QString stored = findName(values, name);
    // A value already stored as it stands leaves the file alone (no write, no flush).
    if (values.contains(name) && values[name] == QJsonValue(text)) return false;
    if (!stored.isEmpty()) values.remove(stored);
    values[name] = text;
    node[kValues] = values;
    return true;
  });
}

bool createKey(Root root, const QString& keyPath) {
  return modify(splitPath(root, keyPath), true, [](QJsonObject& node) {
    if (!node.contains(kKeys)) node[kKeys] = QJsonObject();
    return true;
  });
}

std::optional<QString> value(Root root, const QString& keyPath, const QString& name) {
  const auto node = find(root, keyPath);
  if (!node) return std::nullopt;
  const QJsonObject values = (*node)[kValues].toObject();
  const QString stored = findName(values, name);
  if (stored.isEmpty() && !values.contains(name)) return std::nullopt;
  return values[stored.isEmpty() ? name : stored].toString();
}

bool keyExists(Root root, const QString& keyPath) { return find(root, keyPath).has_value(); }

QStringList subKeys(Root root, const QString& keyPath) {
  const auto node = find(root, keyPath);
  return node ? (*node)[kKeys].toObject().keys() : QStringList();
}

QStringList valueNames(Root root, const QString& keyPath) {
  const auto node = find(root, keyPath);
  return node ? (*node)[kValues].toObject().keys() : QStringList();
}

bool deleteTree(Root root, const QString& keyPath) {
  QStringList parents = splitPath(root, keyPath);
  if (parents.size() < 2) return false;  // never a whole root
  const QString name = parents.takeLast();
  return modify(parents, false, [&](QJsonObject& node) {
    QJsonObject children = node[kKeys].toObject();
    const QString stored = findName(children, name);
    if (stored.isEmpty()) return false;
    children.remove(stored);
    node[kKeys] = children;
    return true;
  });
}

bool deleteValue(Root root, const QString& keyPath, const QString& name) {
  return modify(splitPath(root, keyPath), false, [&](QJsonObject& node) {
    QJsonObject values = node[kValues].toObject();
    const QString stored = findName(values, name);
    if (stored.isEmpty() && !values.contains(name)) return false;
    values.remove(stored.isEmpty() ? name : stored);
    node[kValues] = values;
    return true;
  });
}

}  // namespace port::registry
