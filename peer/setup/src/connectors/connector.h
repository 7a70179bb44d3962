// Connectors: one way each of reaching the peer of a long connection (direct TCP inside the
// LAN or across the Internet, UDP, a path through the sync server, a relay room). A connector
// that gets through turns its socket into a started channel and hands it to its owner, the
// channel manager. This header holds what every connector shares: the connector interface
// and its call-back, the parameter record of Connect, the factory and the tables over kinds.
#pragma once

#include <vector>

#include <QString>

#include "helpers/peer_identity.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IBuffer;
struct ILongConnectionConfig;
struct ILongCnnChannelSetup;

class CConDBase;

// Connector kinds: the connector's identity in logs, in the channel's "wConnectorId" and in
// the enable switches of "nat.xml". Named after the passive end's class.
namespace ConnectorKind {
inline constexpr WORD kLanTcpL = 1;
inline constexpr WORD kWanTcpL = 2;
inline constexpr WORD kLanTcpC = 4;
inline constexpr WORD kWanTcpC = 8;
inline constexpr WORD kWanUdpEL = 16;
inline constexpr WORD kWanUdpEC = 32;
inline constexpr WORD kSynUdp3 = 64;
inline constexpr WORD kLanUdpEC = 128;
inline constexpr WORD kSynUdp = 256;
inline constexpr WORD kRelayApplyTcp = 500;
inline constexpr WORD kRelayOpenTcp = 501;
inline constexpr WORD kRelayApplyUdp = 502;
inline constexpr WORD kRelayOpenUdp = 503;
}  // namespace ConnectorKind

// `OnConnectFinish` codes.
namespace ConnectFinish {
inline constexpr DWORD kSuccess = 0;
inline constexpr DWORD kConnectFailed = 1;  // refused, unreachable or timed out
inline constexpr DWORD kChannelFailed = 2;  // the channel could not be created or started
inline constexpr DWORD kClosedEarly = 3;    // the TCP connection closed before authentication
inline constexpr DWORD kBadFirstPacket = 4;
}  // namespace ConnectFinish

// What the owner of connectors implements. Plain call-backs, main thread only.
class VConnectorCallback {
 public:
  // dwError 0: a listening connector's listen info, or (empty holder) a connecting connector
  // asking the owner to have the peer start its listening side; dwError 1: no listen address.
  virtual void OnConnectorBindInfo(CConDBase* connector, DWORD dwError, IBuffer** ppListenInfo) = 0;
  // The single final report; pChannel is the started channel for code 0 (the callee takes its
  // own reference), null otherwise.
  virtual void OnConnectFinish(CConDBase* connector, DWORD dwError, ILongCnnChannelSetup* pChannel) = 0;

 protected:
  ~VConnectorCallback() = default;
};

// The record Connect receives, built from the long connection's configuration.
struct ConnectorParams {
  VConnectorCallback* sink = nullptr;
  DWORD dwTargetUin = 0;
  DWORD dwSessionId = 0;
  DWORD bActive = 0;
  GUID AppGuid{};
  DWORD wTargetLongCnnVer = 0;  // 0 when unknown
  DWORD dwTargetInetIP = 0;     // 0 when unknown
  DWORD wApplyType = 0;
  DWORD reserved = 0;
  DWORD dwConnectionType = 0;
};

// The connector interface. The owner deletes a connector; a connector reports at most once.
class CConDBase {
 public:
  // Unregisters the connector from its socket objects and releases them.
  virtual ~CConDBase() = default;
  // 1 and a new reference when this is a listening kind whose listen info is known; else 0.
  [[nodiscard]] virtual BOOL GetListenInfo(IBuffer** ppListenInfo) = 0;
  // 1 when the attempt started or waits for the peer's address. ppListenInfo: the peer's
  // listen info (may hold nothing); pSpecificParam: optional "dwTargetIP", "wTargetPort".
  [[nodiscard]] virtual BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) = 0;
  // Ends the attempt without a report; sockets stay open until destruction.
  virtual BOOL Stop() = 0;
  // The own and the peer's address as last recorded; ppSyncInfo only for the kind-64 request
  // side.
  virtual BOOL GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort,
                          IBaseData** ppSyncInfo) = 0;

 protected:
  CConDBase() = default;
  CConDBase(const CConDBase&) = delete;
  CConDBase& operator=(const CConDBase&) = delete;
};

// A new connector of the kind's class (bActive chooses between the two classes of a pair), or
// null for an unknown kind or one not available. `services` is where it finds the own Uin.
[[nodiscard]] ZV_TEST_API CConDBase* CreateConnector(WORD wKind, BOOL bActive,
                                                     const ServiceSource& services = peerway::PlatformService);

// False (and the record unusable) when the session id, target Uin, active flag, application
// GUID or apply type cannot be read; the target versions and address fall back to 0.
[[nodiscard]] ZV_TEST_API bool BuildConnectorParams(VConnectorCallback* sink, DWORD dwConnectionType,
                                                    ILongConnectionConfig* config, ConnectorParams& params);

// True for the direct kinds 1, 2, 4, 8, 16, 32, 64, 128, 256 (not the relay kinds).
[[nodiscard]] ZV_TEST_API bool IsKnownConnectorKind(WORD kind);
// The kind the peer runs against this one; false and 0 for the relay and unknown kinds.
[[nodiscard]] ZV_TEST_API bool GetPeerConnectorKind(WORD kind, WORD& peerKind);
// nProtocolType 0 TCP, 1 UDP; bLan 1 for the LAN-only kinds; false for an unknown kind.
[[nodiscard]] ZV_TEST_API bool GetConnectorTransport(WORD kind, int& nProtocolType, int& bLan);
// Sets the kind's connection type; leaves `type` as it is for an unknown kind.
ZV_TEST_API void ConnectorKindToConnectionType(WORD kind, int& type);
// Appends the connection type's kinds in their order of trial; nothing for an unknown type.
ZV_TEST_API void ConnectionTypeToConnectorKinds(int type, std::vector<WORD>& kinds);
