// The WAN UDP listeners (kind 32 at the active end, kind 16 at the passive end): before the
// peer can send to them they learn the address under which the Internet sees their socket,
// from the user's SOCKS5 proxy (its relay address) or from public ping servers that echo it,
// and publish that address to the owner.
#pragma once

#include <functional>
#include <vector>

#include "connectors/udp_connector_base.h"

struct IHostResolver;
namespace peerway {
template <typename Owner>
class CResolveAdapter;
}  // namespace peerway

class ZV_TEST_API CConDWanUdpLBase : public CConDUdpBase {
 public:
  ~CConDWanUdpLBase() override;

  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  // `draw` gives the 15-bit random numbers that choose the ping servers.
  CConDWanUdpLBase(WORD kind, const char16_t* tag, ServiceSource services, std::span<const Step> steps,
                   WORD firstExpected, std::function<int()> draw);

 private:
  struct PingServer {
    QString host;
    WORD port = 0;
    DWORD cookie = 0;  // non-zero while its name is being resolved
  };

  void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) override;
  void OnOtherDatagram(LPCWSTR address, UINT port, int length, const BYTE* data) override;
  void OnSendTimeout(WORD wCmd) override;
  void OnResolved(IBuffer* host, IBuffer* service, LONG result, IBuffer* address, WORD port, DWORD cookie);

  [[nodiscard]] BYTE ProxyType() const;
  void RunPingRound();
  void SendPing(int serverNumber, const QString& address, WORD port);
  void CancelResolutions();
  // Publishes the own address (success) or reports that none is known; only once the open
  // request has returned and with an owner.
  void ReportListen(bool success);

  const WORD m_firstExpected;
  const std::function<int()> m_draw;
  bool m_opened = false;
  bool m_addressLearned = false;
  int m_pingRounds = 0;
  std::vector<PingServer> m_pingServers;
  ComPtr<IHostResolver> m_resolver;
  ComPtr<peerway::CResolveAdapter<CConDWanUdpLBase>> m_resolveSink;
};

// Kind 32, active end.
class ZV_TEST_API CConDWanUdpRL final : public CConDWanUdpLBase {
 public:
  explicit CConDWanUdpRL(ServiceSource services, std::function<int()> draw = {});
};

// Kind 16, passive end.
class ZV_TEST_API CConDWanUdpEL final : public CConDWanUdpLBase {
 public:
  explicit CConDWanUdpEL(ServiceSource services, std::function<int()> draw = {});
};
