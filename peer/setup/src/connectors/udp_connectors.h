// The UDP connectors that need no address discovery: the LAN listener of kind 128, which
// publishes its local address, and the connecting classes of kinds 128, 32 and 16, which send
// the first test packet to the address the peer's listener published.
#pragma once

#include "connectors/udp_connector_base.h"

// A connecting class: finds the peer's address, opens its socket and sends its first test
// packet (the LAN kind at once, the WAN kinds once the socket is bound: a SOCKS5 association
// completes after the open request returns).
class ZV_TEST_API CConDUdpConnectBase : public CConDUdpBase {
 public:
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  struct Opening {
    WORD firstSubCmd;
    WORD expected;             // after the first packet
    const char16_t* firstLog;  // at the first send, for the WAN kinds
  };
  CConDUdpConnectBase(WORD kind, const char16_t* tag, ServiceSource services, std::span<const Step> steps,
                      const Opening& opening);

 private:
  [[nodiscard]] bool IsLan() const { return m_kind == ConnectorKind::kLanUdpEC; }
  void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) override;
  void SendFirst();

  Opening m_opening;
};

// Kind 128, passive end.
class ZV_TEST_API CConDLanUdpEC final : public CConDUdpConnectBase {
 public:
  explicit CConDLanUdpEC(ServiceSource services);
};

// Kind 32, passive end.
class ZV_TEST_API CConDWanUdpEC final : public CConDUdpConnectBase {
 public:
  explicit CConDWanUdpEC(ServiceSource services);
};

// Kind 16, active end.
class ZV_TEST_API CConDWanUdpRC final : public CConDUdpConnectBase {
 public:
  explicit CConDWanUdpRC(ServiceSource services);
};

// Kind 128, active end: listens on a direct socket and publishes its local address.
class ZV_TEST_API CConDLanUdpRL final : public CConDUdpBase {
 public:
  explicit CConDLanUdpRL(ServiceSource services);

  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 private:
  void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) override;
};
