// A real platform core for tests. The core's configuration (components, the modules and
// classes that make them, the service identifiers they serve) is written into a temporary
// folder and loaded from there; the core is exited when the object goes.
#pragma once

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "common/platform_core.h"
#include "port/com.h"
#include "port/module.h"

namespace testing_core {

// The module that makes a configured class: a file name in the program folder, or the
// DllGetClassObject of a module linked into the test program itself (its static form; see
// linked_module.h). The core makes a linked module's classes through that entry point as it
// would through the loaded file's.
using ClassModule = std::variant<QString, DllGetClassObjectFn>;

// One configured component: its name in the configuration, the class and the module that make
// it, and the service identifiers it is reached by.
struct CoreComponent {
  QString name;
  CLSID clsid;
  ClassModule module;
  std::vector<IID> services;
};

// One configured object class: the identifier it is made by, and the class and module that
// make it.
struct CoreObject {
  IID id;
  CLSID clsid;
  ClassModule module;
};

class TestCore {
 public:
  using LinkedClasses = std::vector<std::pair<CLSID, DllGetClassObjectFn>>;

  explicit TestCore(const std::vector<CoreComponent>& components, const std::vector<CoreObject>& objects = {});
  ~TestCore();
  TestCore(const TestCore&) = delete;
  TestCore& operator=(const TestCore&) = delete;

  // The configuration loaded and the core's configured components are made. Not started when a
  // linked module's entry point is not code of the test program itself.
  bool started() const { return m_started; }
  // The temporary folder holding the configuration; tests may keep their own files there.
  QString folder() const { return m_dir.path(); }
  QString filePath(const QString& name) const { return m_dir.filePath(name); }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }
  // Exits the core: every component stops (and stores what it keeps). Idempotent.
  void exit();
  // Registers `provider` as an agent of the extension point `pointId`, with the agent's
  // configuration `config` (optional).
  void registerExtension(REFGUID pointId, IUnknown* provider, IBaseData* config = nullptr) const;

 private:
  // Hands the core's linked-classes module the entry points of the linked classes; false when
  // one is not the program's own code or the module file cannot be loaded.
  bool linkClasses(const LinkedClasses& linked);

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  // The module file through which the core reaches the linked classes, and those classes.
  using LinkClassFn = void (*)(REFCLSID clsid, DllGetClassObjectFn getter);
  std::unique_ptr<port::Module> m_linked;
  LinkClassFn m_link = nullptr;
  LinkedClasses m_linkedClasses;
  ComPtr<IIMCoreCenter> m_center;
  bool m_started = false;
};

}  // namespace testing_core
