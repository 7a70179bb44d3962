// The component manager: the component classes declared under "components", each created
// from its module on first need, started once and stopped at exit in "exit-order".
#pragma once

#include <map>

#include <QString>

#include "common/platform_core.h"
#include "registry_interfaces.h"

namespace core {

// Orders names as a locale-aware, case-sensitive comparison does; ties by code units keep
// the order strict.
struct LocaleNameLess {
  bool operator()(const QString& a, const QString& b) const;
};

class CComponentMgr : public ComObject<CComponentMgr, SingleThreadCount, DispatchStub<IIMComponentMgr>> {
 public:
  HRESULT CreateComponent(LPCWSTR name, REFIID riid, void** object) override;

  // Reads the "components" section; module files are relative to baseFolder.
  HRESULT LoadComponents(const QString& baseFolder, IBaseData* config);
  // Calls OnStop on every created component, highest exit order first.
  void StopAll();
  // Releases every component and forgets the declarations.
  void ClearComponents();

 private:
  struct Record {
    LONG exitOrder = 0;
    CLSID clsid;
    QString moduleFile;
    ComPtr<IIMObject> component;
  };
  std::map<QString, Record, LocaleNameLess> m_components;

 protected:
  ~CComponentMgr() = default;
};

}  // namespace core
