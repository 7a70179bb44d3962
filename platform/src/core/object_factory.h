// The object factory: maps an interface identifier to a class in a module file and makes
// a new, unstarted instance on every request.
#pragma once

#include <map>

#include <QString>

#include "registry_interfaces.h"

namespace core {

class CObjectFactory : public ComObject<CObjectFactory, SingleThreadCount, DispatchStub<IIMObjectFactory>> {
 public:
  HRESULT LoadObjects(LPCWSTR baseFolder, IBaseData* config) override;
  HRESULT ClearObjects() override;
  HRESULT CreateObject(REFIID riid, void** object) override;

 private:
  struct Record {
    CLSID clsid;
    QString moduleFile;
  };
  std::map<GUID, Record> m_objects;
  bool m_cleared = false;  // after the exit every request fails, and none is reported
 protected:
  ~CObjectFactory() = default;
};

}  // namespace core
