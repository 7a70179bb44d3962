// The factory: one class per connector kind, the end of the handshake choosing within a pair.
#include <new>

#include "connectors/tcp_connect_connectors.h"
#include "connectors/tcp_listen_connectors.h"
#include "connectors/udp_connectors.h"
#include "connectors/wan_udp_listen_base.h"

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
    case ConnectorKind::kWanUdpEL:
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
