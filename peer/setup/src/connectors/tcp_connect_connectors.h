// The connecting direct TCP connectors: kind 4 inside the LAN (always a direct socket), kind 8
// across the Internet (through the user's proxy when one is set). Each connects to the
// address the peer's listening kind published.
#pragma once

#include "connectors/tcp_connector_base.h"
#include "network/socket_base.h"

class ZV_TEST_API CConDTcpConnectBase : public CConDTcpBase, private VConnectTCPSink {
 public:
  ~CConDTcpConnectBase() override;

  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  using CConDTcpBase::CConDTcpBase;

 private:
  void OnConnect(LPCWSTR error, VTCPSocket* stream) override;
  void DropConnectSink();

  ComPtr<VConnectTCP> m_connect;
  bool m_registered = false;  // with m_connect
};

class ZV_TEST_API CConDLanTcpC final : public CConDTcpConnectBase {
 public:
  explicit CConDLanTcpC(ServiceSource services)
      : CConDTcpConnectBase(ConnectorKind::kLanTcpC, u"CConDLanTcpC", std::move(services)) {}
};

class ZV_TEST_API CConDWanTcpC final : public CConDTcpConnectBase {
 public:
  explicit CConDWanTcpC(ServiceSource services)
      : CConDTcpConnectBase(ConnectorKind::kWanTcpC, u"CConDWanTcpC", std::move(services)) {}
};
