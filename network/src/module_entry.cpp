// NetWork as a component server: the class objects of the component classes it serves.
#include "port/module.h"
#include "proto/connection_mgr.h"
#include "proto/login_processor.h"
#include "proto/tcp_channel.h"
#include "proto/udp_channel.h"
#include "shared/class_table.h"
#include "sock/host_resolver_service.h"
#include "sock/network_env_service.h"

namespace {

using ComModule::CreateServed;

// One line per component class the module serves.
const ComModule::ServedClass kServedClasses[] = {
    {&CLSID_CUDPChannel, u"CUDPChannel", CreateServed<CUDPChannel>},
    {&CLSID_CTCPChannel, u"CTCPChannel", CreateServed<CTCPChannel>},
    {&CLSID_CIMConnectionMgr, u"CIMConnectionMgr", CreateServed<CIMConnectionMgr>},
    {&CLSID_CIMCSProcessorForLogin, u"CIMCSProcessorForLogin", CreateServed<CIMCSProcessorForLogin>},
    {&CLSID_CHostResolver, u"CHostResolver", CreateServed<netsock::CHostResolver>},
    {&CLSID_CNetworkEnv, u"CNetworkEnv", CreateServed<netsock::CNetworkEnv>},
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};  // the module has no type library

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(kServedClasses, clsid, riid, object);
}

// The module keeps process-wide state (socket registry, cookie counters): never unloaded.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

ZV_EXPORT HRESULT DllRegisterServer() { return ComModule::RegisterClasses(kServedClasses, kIdentity, true); }
ZV_EXPORT HRESULT DllUnregisterServer() { return ComModule::RegisterClasses(kServedClasses, kIdentity, false); }
