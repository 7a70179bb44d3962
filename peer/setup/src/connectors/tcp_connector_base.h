// The direct TCP connectors' common part: the connecting flag that every socket call-back
// tests first, CMD_AUTH_DATA sent as soon as the connection exists, and the peer's first
// packet deciding the outcome.
#pragma once

#include "connectors/connector_common.h"

class VTCPSocket;
namespace peerway {
template <typename Owner>
class CTcpStreamAdapter;
}  // namespace peerway

class ZV_TEST_API CConDTcpBase : public CConDCommon {
 public:
  ~CConDTcpBase() override;

  BOOL Stop() override;

 protected:
  CConDTcpBase(WORD kind, const char16_t* tag, ServiceSource services);

  [[nodiscard]] bool IsListeningKind() const {
    return m_kind == ConnectorKind::kLanTcpL || m_kind == ConnectorKind::kWanTcpL;
  }
  [[nodiscard]] bool IsWanKind() const {
    return m_kind == ConnectorKind::kWanTcpL || m_kind == ConnectorKind::kWanTcpC;
  }

  // Keeps the new connection, listens to it and sends CMD_AUTH_DATA.
  void TakeStream(VTCPSocket* stream);

  bool m_connecting = false;

 private:
  void OnStreamRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled);
  void OnStreamClose(LPCWSTR error);
  void SendAuthData();
  void ForgetStreamSink();

  WORD m_authSeq = 0;
  ComPtr<VTCPSocket> m_stream;
  // The stream may call it after the connector has gone (the owner deletes a connector inside
  // its report), so it is detached first.
  ComPtr<peerway::CTcpStreamAdapter<CConDTcpBase>> m_streamSink;
};
