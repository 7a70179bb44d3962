// The registry service: the domains in memory and their rows in the "registry" tables.
#pragma once

#include <map>

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/storage_registry.h"
#include "port/visibility.h"
#include "registry/registry_key.h"

struct tagRegistryDomain {
  QString name;
  LONG scope = REG_SCOPE_CURRENTUSER;
  LONG fileType = REG_FILE_TYPE_DB;
  ComPtr<CIMRegistryKey> key;
  ComPtr<IBaseData> data;
  // A domain whose stored row was out of reach is never written back over it.
  bool loadFailed = false;
  bool dropOnClose = false;
};

class ZV_TEST_API CIMRegistry : public ComObject<CIMRegistry, AtomicCount, DispatchStub<IIMObject>, IIMRegistry> {
 public:
  static constexpr CLSID clsid = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;

  HRESULT OnStart() override;
  HRESULT OnStop() override;

  HRESULT SetAllUserPath(BSTR path) override;
  HRESULT SetCurrentUserPath(BSTR path) override;
  HRESULT RegisterDomain(BSTR name, LONG fileType, LONG scope, IIMRegistryKey** key) override;
  HRESULT RegisterDomainEx(BSTR name, LONG fileType, LONG scope, BOOL reload, IIMRegistryKey** key) override;
  HRESULT ReservedOperation(BSTR name, LONG value1, LONG value2, IUnknown* object) override;
  HRESULT OpenDomain(BSTR name, IIMRegistryKey** key) override;
  HRESULT SetDomain(BSTR name, LONG scope, IBaseData* data) override;
  HRESULT CloseDomain(BSTR name) override;
  HRESULT SaveAllDomains() override;

 private:
  friend ComObject;
  CIMRegistry() = default;
  ~CIMRegistry() override = default;

  // Domain names in the user's locale collation, case-sensitive.
  struct LocaleLess {
    bool operator()(const QString& a, const QString& b) const;
  };

  QString ScopePath(LONG scope) const;
  bool LoadDomainData(tagRegistryDomain& entry);
  bool SaveDomain(const tagRegistryDomain& entry);
  // Makes, loads and adds an entry; false with the reason logged.
  bool AddDomain(const QString& name, LONG scope, LONG fileType, bool dropOnClose);

  QString m_allUserPath;
  QString m_currentUserPath;
  std::map<QString, tagRegistryDomain, LocaleLess> m_domains;
};
