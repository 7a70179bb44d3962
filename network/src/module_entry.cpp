// NetWork as a component server: the class objects of the component classes it serves.
#include <iterator>

#include "port/module.h"
#include "proto/connection_mgr.h"
#include "proto/login_processor.h"
#include "proto/tcp_channel.h"
#include "proto/udp_channel.h"
#include "sock/host_resolver_service.h"
#include "sock/network_env_service.h"
#include "shared/com_module.h"

namespace {

using Creator = HRESULT (*)(REFIID riid, void** object);

template <typename Class>
HRESULT createInstance(REFIID riid, void** object) {
  const ComPtr<Class> instance = Class::create();
  return instance->QueryInterface(riid, object);
}

struct ServedClass {
  const CLSID* clsid;
  const char16_t* name;
  Creator create;
};

// One line per component class the module serves.
const ServedClass kServedClasses[] = {
    {&CLSID_CUDPChannel, u"CUDPChannel", createInstance<CUDPChannel>},
    {&CLSID_CTCPChannel, u"CTCPChannel", createInstance<CTCPChannel>},
    {&CLSID_CIMConnectionMgr, u"CIMConnectionMgr", createInstance<CIMConnectionMgr>},
    {&CLSID_CIMCSProcessorForLogin, u"CIMCSProcessorForLogin", createInstance<CIMCSProcessorForLogin>},
    {&CLSID_CHostResolver, u"CHostResolver", createInstance<netsock::CHostResolver>},
    {&CLSID_CNetworkEnv, u"CNetworkEnv", createInstance<netsock::CNetworkEnv>},
};

HRESULT updateRegistry(bool registering) {
  const ComModule::ModuleIdentity identity{GUID_NULL};  // the module has no type library
  for (const ServedClass& served : kServedClasses) {
    const HRESULT hr = ComModule::UpdateRegistry(identity, *served.clsid, QString::fromUtf16(served.name), registering);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

class ClassFactory final : public ComObject<ClassFactory, AtomicCount, IClassFactory> {
 public:
  explicit ClassFactory(Creator create) : m_create(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  Creator m_create;
};

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ServedClass& served : kServedClasses)
    if (*served.clsid == clsid) return ClassFactory::create(served.create)->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The module keeps process-wide state (socket registry, cookie counters): never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

ZV_EXPORT HRESULT DllRegisterServer() { return updateRegistry(true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return updateRegistry(false); }
