// The factory: one class per connector kind, the end of the handshake choosing within a pair.
#include <new>

#include "connectors/syn_udp3_connectors.h"
#include "connectors/syn_udp_connector.h"
#include "connectors/tcp_connect_connectors.h"
#include "connectors/tcp_listen_connectors.h"
#include "connectors/udp_connectors.h"
#include "connectors/wan_udp_listen_base.h"
#include "relay/relay_server_apply.h"
#include "relay/relay_server_open.h"
#include "shared/misc_util.h"

// The caller owns the result. Allocation does not throw, so null can also mean that memory ran
// out. bActive matters only for kinds 16, 32, 64 and 128; the other kinds build the same class at
// both ends.
CConDBase* CreateConnector(WORD wKind, BOOL bActive, const ServiceSource& services) {
  switch (wKind) {
    case ConnectorKind::kLanTcpL:
      return new (std::nothrow) CConDLanTcpL(services);
    case ConnectorKind::kWanTcpL:
      return new (std::nothrow) CConDWanTcpL(services);
    case ConnectorKind::kLanTcpC:
      return new (std::nothrow) CConDLanTcpC(services);
    case ConnectorKind::kWanTcpC:
      return new (std::nothrow) CConDWanTcpC(services);
    case ConnectorKind::kSynUdp3:
      // The two classes of a pair have different pointer types, so one arm is cast to the base to
      // give the conditional a common type.
      return bActive ? static_cast<CConDBase*>(new (std::nothrow) CConDSynUdp3R(services))
                     : new (std::nothrow) CConDSynUdp3E(services);
    case ConnectorKind::kSynUdp:
      return new (std::nothrow) CConDSynUdp(services);
    case ConnectorKind::kRelayApplyTcp:
      // The apply classes also receive the id generator as a function, to be called when they need
      // an id; the open classes take only the services.
      return new (std::nothrow) CRelayServerApplyTcp(services, MiscUtil::MakeUniqueId);
    case ConnectorKind::kRelayOpenTcp:
      return new (std::nothrow) CRelayServerOpenTcp(services);
    case ConnectorKind::kRelayApplyUdp:
      return new (std::nothrow) CRelayServerApplyUdp(services, MiscUtil::MakeUniqueId);
    case ConnectorKind::kRelayOpenUdp:
      return new (std::nothrow) CRelayServerOpenUdp(services);
    case ConnectorKind::kWanUdpEL:
      // The active end gets the RC class and the passive end EL. For kind 32 below, the active end
      // gets RL and the passive end EC.
      return bActive ? static_cast<CConDBase*>(new (std::nothrow) CConDWanUdpRC(services))
                     : new (std::nothrow) CConDWanUdpEL(services);
    case ConnectorKind::kWanUdpEC:
      return bActive ? static_cast<CConDBase*>(new (std::nothrow) CConDWanUdpRL(services))
                     : new (std::nothrow) CConDWanUdpEC(services);
    case ConnectorKind::kLanUdpEC:
      return bActive ? static_cast<CConDBase*>(new (std::nothrow) CConDLanUdpRL(services))
                     : new (std::nothrow) CConDLanUdpEC(services);
    default:
      return nullptr;
  }
}
