// A real platform core for tests. The core's configuration (components, the modules and
// classes that make them, the service identifiers they serve) is written into a temporary
// folder and loaded from there; the core is exited when the object goes.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "common/platform_core.h"
#include "port/com.h"
#include "port/module.h"
#include "testing/core/linked_classes.h"

namespace testing_core {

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

// Writes a core configuration into `folder`: ZV.xml, which names core.xml, and core.xml with the
// components, the services they serve, `extensions` (an <extensions> section, or nothing) and
// the object classes. False when a file cannot be written.
bool WriteCoreConfig(const QString& folder, const std::vector<CoreComponent>& components,
                     const std::vector<CoreObject>& objects, const QString& extensions = {});

class TestCore {
 public:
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
    if (PlatformCore::GetCore(core.Put())) (void)core->GetService(result.Put());
    return result;
  }
  // Exits the core: every component stops (and stores what it keeps). Idempotent.
  void exit();
  // Registers `provider` as an agent of the extension point `pointId`, with the agent's
  // configuration `config` (optional).
  void registerExtension(REFGUID pointId, IUnknown* provider, IBaseData* config = nullptr) const;

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  LinkedClasses m_linked;
  ComPtr<IIMCoreCenter> m_center;
  bool m_started = false;
};

}  // namespace testing_core
