// NetWork as a component server: the class objects of the component classes it serves.
#include "proto/connection_mgr.h"
#include "proto/login_processor.h"
#include "proto/tcp_channel.h"
#include "proto/udp_channel.h"
#include "shared/component_server.h"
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

// The module keeps process-wide state (socket registry, cookie counters): never unloaded.
ZV_RESIDENT_CLASS_OBJECTS(kServedClasses)
ZV_SELF_REGISTRATION(kServedClasses, kIdentity, ComModule::NoModuleEntries)
