// The LAN test of peer connections.
#include "helpers/real_lan.h"

#include "interfaces/net_env.h"
#include "network/net_helper.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"

namespace peerway {

bool IsRealLan(int netType, const char16_t* logTag) {
  if (netType != 0) return false;
  ComPtr<INetworkEnv> environment;
  if (!CsCmd::GetService(environment.put()) || !environment) return false;
  DWORD wanIp = 0;
  WORD wanPort = 0;
  DWORD localIp = 0;
  (void)environment->GetWanAddress(&wanIp, &wanPort);
  (void)UtilNetWorkHelper::GetLocalIP(&localIp, 1);
  if (localIp == wanIp) {
    ModuleLog::Write(u"-", 0, u"--", 2, logTag, u"NOTE:不是真的局域网连接，bInLan = FALSE");
    return false;
  }
  return true;
}

}  // namespace peerway
