// What every connector kind shares: the parameters it keeps, its own and the peer's address,
// the listen info, finding the peer's address, the reports to the owner and the finishing
// steps that turn a working socket into a started channel.
#pragma once

#include <QString>

#include "connectors/connector.h"

class VTCPSocket;
class VUDPObject;
namespace peerway {
enum class ChannelKind;
struct ChannelTransport;
}  // namespace peerway

class ZV_TEST_API CConDCommon : public CConDBase {
 public:
  ~CConDCommon() override;

  BOOL GetListenInfo(IBuffer** ppListenInfo) override;
  BOOL GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort,
                  IBaseData** ppSyncInfo) override;

  [[nodiscard]] WORD Kind() const { return m_kind; }

 protected:
  // `tag`: the class name its log lines carry.
  CConDCommon(WORD kind, const char16_t* tag, ServiceSource services);

  enum class PeerAddress {
    kFound,        // m_targetIP and m_targetPort hold it
    kAskedOwner,   // none known yet: the owner was asked to have the peer listen
    kUndecodable,  // the peer's listen info is malformed
  };
  // A connecting kind's first step: the peer's listen info, else the specific parameter's
  // "dwTargetIP" and "wTargetPort", else a request to the owner (who calls Connect again).
  [[nodiscard]] PeerAddress FindPeerAddress(IBuffer** ppListenInfo, IBaseData* pSpecificParam);

  void KeepParams(const ConnectorParams& params);
  // The 6 bytes the peer's connecting side decodes: address as stored, port big-endian.
  void SetListenInfo(DWORD address, WORD port);
  void ReportBindInfo(DWORD error);
  // A failure report. The owner may delete the connector inside: touch nothing after it.
  void ReportFailure(DWORD code);

  // What the channel is told of the path besides the session.
  struct PathFacts {
    int protocolType = 0;
    DWORD netType = 0;
    DWORD connectionKind = 0;  // ChannelPath::kDirect or kRelayed
    bool withOwnAddress = true;
    bool withPeerAddress = true;
  };
  // Makes the channel, gives it the path and the socket (TCP or UDP), starts it and reports it
  // (code 0), or reports code 2. The caller has unregistered its own call-back from the
  // socket; the owner may delete the connector inside the report.
  void FinishWithChannel(peerway::ChannelKind kind, const PathFacts& facts, VTCPSocket* tcp, VUDPObject* udp);
  // The same with the whole transport (a relayed channel's socket and room codec).
  void FinishWithChannel(peerway::ChannelKind kind, const PathFacts& facts, peerway::ChannelTransport transport);

  // A log line under the class's tag.
  void Log(const char16_t* format, ...) const;
  // For formats whose first four values are "TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]":
  // the session's four values, then `more`.
  template <typename... More>
  void LogSession(const char16_t* format, More... more) const {
    Log(format, m_targetUin, m_sessionId, int(m_active), int(m_kind), more...);
  }
  [[nodiscard]] DWORD OwnUin() const;

  const WORD m_kind;
  const char16_t* const m_tag;
  const ServiceSource m_services;
  VConnectorCallback* m_sink = nullptr;
  DWORD m_targetUin = 0;
  DWORD m_sessionId = 0;
  DWORD m_active = 0;
  GUID m_appGuid{};
  WORD m_targetLongCnnVer = 0;
  DWORD m_connectionType = 0;
  QString m_selfIP;
  WORD m_selfPort = 0;
  QString m_targetIP;
  WORD m_targetPort = 0;
  ComPtr<IBuffer> m_listenInfo;
};
