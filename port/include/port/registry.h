// A small registry of our own for component registration and the host's application list:
// keys with Windows-style paths ("CLSID\{...}\InprocServer32", compared without regard to
// case) holding named string values; the empty name is the key's default value. The store
// is one file under the user's configuration folder, rewritten whole on each change under
// a lock file, so several processes may register at once.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "port/visibility.h"

namespace port::registry {

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

// The store file: "<config>/ZV/registry.json", or the file set for tests.
ZV_API QString StorePath();
// Points the store at another file (tests use a temporary folder); empty restores the default.
ZV_API void SetStorePathForTesting(const QString& path);

// Creates the key (and its parents) when missing and sets the value; false when the store
// cannot be written.
[[nodiscard]] ZV_API bool SetValue(Root root, const QString& keyPath, const QString& name, const QString& value);
// Creates the key (and its parents) when missing.
[[nodiscard]] ZV_API bool CreateKey(Root root, const QString& keyPath);
ZV_API std::optional<QString> Value(Root root, const QString& keyPath, const QString& name);
ZV_API bool KeyExists(Root root, const QString& keyPath);
ZV_API QStringList SubKeys(Root root, const QString& keyPath);
ZV_API QStringList ValueNames(Root root, const QString& keyPath);
// Removes the key with everything below it; true also when it did not exist.
[[nodiscard]] ZV_API bool DeleteTree(Root root, const QString& keyPath);
[[nodiscard]] ZV_API bool DeleteValue(Root root, const QString& keyPath, const QString& name);

}  // namespace port::registry
