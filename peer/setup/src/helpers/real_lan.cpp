// The LAN test of peer connections.
#include "helpers/real_lan.h"

#include "interfaces/net_env.h"
#include "network/net_helper.h"
#include "shared/module_log.h"

namespace peerway {

bool IsRealLan(int netType, INetworkEnv* environment, const char16_t* logTag) {
  if (netType != 0 || !environment) return false;
  DWORD wanIp = 0;
  WORD wanPort = 0;
  if (FAILED(environment->GetWanAddress(&wanIp, &wanPort))) return false;
  DWORD localIp = 0;
  (void)UtilNetWorkHelper::GetLocalIP(&localIp, 0);  // may answer the WAN address when the machine owns it
  if (localIp == wanIp) {
    ModuleLog::Write(u"-", 0, u"--", 2, logTag, u"NOTE:不是真的局域网连接，bInLan = FALSE");
    return false;
  }
  return true;
}

}  // namespace peerway
