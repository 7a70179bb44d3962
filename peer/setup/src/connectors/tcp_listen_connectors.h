// The listening direct TCP connectors: kind 1 inside the LAN (always a direct socket), kind 2
// across the Internet (through the user's SOCKS5 proxy when one is set). Each listens on a
// port of the system's choice, publishes that address as its listen info and takes the one
// connection the peer's connecting kind makes.
#pragma once

#include "connectors/tcp_connector_base.h"
#include "network/socket_base.h"

class ZV_TEST_API CConDTcpListenBase : public CConDTcpBase, private VListenTCPSink {
 public:
  ~CConDTcpListenBase() override;

  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  using CConDTcpBase::CConDTcpBase;

 private:
  // OnBind of the listen object.
  void OnListen(LPCWSTR error, LPCWSTR address, UINT port) override;
  void OnAccept(LPCWSTR error, VTCPSocket* stream) override;
  void DropListenSink();

  ComPtr<VListenTCP> m_listen;
  bool m_listening = false;  // registered with m_listen
  // Kind 2: the listen request has returned, so a later bind result is pushed to the owner.
  bool m_listenReturned = false;
};

class ZV_TEST_API CConDLanTcpL final : public CConDTcpListenBase {
 public:
  explicit CConDLanTcpL(ServiceSource services)
      : CConDTcpListenBase(ConnectorKind::kLanTcpL, u"CConDLanTcpL", std::move(services)) {}
};

class ZV_TEST_API CConDWanTcpL final : public CConDTcpListenBase {
 public:
  explicit CConDWanTcpL(ServiceSource services)
      : CConDTcpListenBase(ConnectorKind::kWanTcpL, u"CConDWanTcpL", std::move(services)) {}
};
