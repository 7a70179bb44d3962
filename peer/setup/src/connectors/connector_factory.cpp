// The factory: one class per connector kind, the end of the handshake choosing within a pair.
#include <new>

#include "connectors/tcp_connect_connectors.h"
#include "connectors/tcp_listen_connectors.h"
#include "relay/relay_server_apply.h"
#include "relay/relay_server_open.h"
#include "shared/misc_util.h"

CConDBase* CreateConnector(WORD wKind, BOOL bActive, const ServiceSource& services) {
  (void)bActive;  // the direct TCP kinds are the same class at both ends
  switch (wKind) {
    case ConnectorKind::kLanTcpL:
      return new (std::nothrow) CConDLanTcpL(services);
    case ConnectorKind::kWanTcpL:
      return new (std::nothrow) CConDWanTcpL(services);
    case ConnectorKind::kLanTcpC:
      return new (std::nothrow) CConDLanTcpC(services);
    case ConnectorKind::kWanTcpC:
      return new (std::nothrow) CConDWanTcpC(services);
    case ConnectorKind::kRelayApplyTcp:
      return new (std::nothrow) CRelayServerApplyTcp(services, MiscUtil::MakeUniqueId);
    case ConnectorKind::kRelayOpenTcp:
      return new (std::nothrow) CRelayServerOpenTcp(services);
    case ConnectorKind::kRelayApplyUdp:
      return new (std::nothrow) CRelayServerApplyUdp(services, MiscUtil::MakeUniqueId);
    case ConnectorKind::kRelayOpenUdp:
      return new (std::nothrow) CRelayServerOpenUdp(services);
    default:
      return nullptr;
  }
}
