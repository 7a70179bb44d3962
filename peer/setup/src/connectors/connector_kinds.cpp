// The tables over connector kinds and connection types, and the parameter record.
#include <algorithm>
#include <array>
#include <optional>

#include "connectors/connector.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"

namespace {

namespace Kind = ConnectorKind;
namespace Type = LongCnnConnectorType;

// One row per connector kind. The lookups by kind below all read these rows, so a kind's
// transport, type and counterpart are changed in one place.
struct KindFacts {
  WORD kind;
  int protocolType;
  int lanOnly;
  int connectionType;
  WORD peerKind;  // 0: the relay kinds have no counterpart
};

constexpr int kTcp = ChannelPath::kTcp;
constexpr int kUdp = ChannelPath::kUdp;

// The TCP kinds pair up crosswise, 1 with 4 and 2 with 8, while a direct UDP kind names itself as
// its peer. The size must match the number of rows: a larger one would add zeroed rows, and kind 0
// would then be found.
constexpr std::array<KindFacts, 13> kKinds{{
    {Kind::kLanTcpL, kTcp, 1, Type::kLanTcp, Kind::kLanTcpC},
    {Kind::kWanTcpL, kTcp, 0, Type::kWanTcp, Kind::kWanTcpC},
    {Kind::kLanTcpC, kTcp, 1, Type::kLanTcp, Kind::kLanTcpL},
    {Kind::kWanTcpC, kTcp, 0, Type::kWanTcp, Kind::kWanTcpL},
    {Kind::kWanUdpEL, kUdp, 0, Type::kWanUdp, Kind::kWanUdpEL},
    {Kind::kWanUdpEC, kUdp, 0, Type::kWanUdp, Kind::kWanUdpEC},
    {Kind::kSynUdp3, kUdp, 0, Type::kWanUdp, Kind::kSynUdp3},
    {Kind::kLanUdpEC, kUdp, 1, Type::kLanUdp, Kind::kLanUdpEC},
    {Kind::kSynUdp, kUdp, 0, Type::kWanUdp, Kind::kSynUdp},
    {Kind::kRelayApplyTcp, kTcp, 0, Type::kRelayTcp, 0},
    {Kind::kRelayOpenTcp, kTcp, 0, Type::kRelayTcp, 0},
    {Kind::kRelayApplyUdp, kUdp, 0, Type::kRelayUdp, 0},
    {Kind::kRelayOpenUdp, kUdp, 0, Type::kRelayUdp, 0},
}};

// Returns a copy of the row, or nullopt for a kind that is not in the table.
std::optional<KindFacts> FactsOf(WORD kind) {
  const auto it = std::find_if(kKinds.begin(), kKinds.end(), [kind](const KindFacts& f) { return f.kind == kind; });
  if (it == kKinds.end()) return std::nullopt;
  return *it;
}

}  // namespace

bool IsKnownConnectorKind(WORD kind) {
  const auto facts = FactsOf(kind);
  // A relay kind has a row but no counterpart. So 500 gives false here, although
  // GetConnectorTransport accepts it.
  return facts && facts->peerKind != 0;
}

bool GetPeerConnectorKind(WORD kind, WORD& peerKind) {
  const auto facts = FactsOf(kind);
  // The output is written on failure too, so a caller's earlier value is lost.
  peerKind = facts ? facts->peerKind : 0;
  return peerKind != 0;
}

bool GetConnectorTransport(WORD kind, int& nProtocolType, int& bLan) {
  const auto facts = FactsOf(kind);
  // Unlike GetPeerConnectorKind, this leaves both outputs untouched for an unknown kind.
  if (!facts) return false;
  nProtocolType = facts->protocolType;
  bLan = facts->lanOnly;
  return true;
}

void ConnectorKindToConnectionType(WORD kind, int& type) {
  if (const auto facts = FactsOf(kind)) type = facts->connectionType;
}

// Not the exact inverse of ConnectorKindToConnectionType: a relay type yields only its apply kind.
// Kind 501, for example, maps to the relay TCP type, which gives back 500. Entries already in the
// vector are kept.
void ConnectionTypeToConnectorKinds(int type, std::vector<WORD>& kinds) {
  switch (type) {
    case Type::kLanUdp:
      kinds.push_back(Kind::kLanUdpEC);
      break;
    case Type::kLanTcp:
      kinds.insert(kinds.end(), {Kind::kLanTcpL, Kind::kLanTcpC});
      break;
    case Type::kWanUdp:
      kinds.insert(kinds.end(), {Kind::kWanUdpEL, Kind::kWanUdpEC, Kind::kSynUdp3, Kind::kSynUdp});
      break;
    case Type::kWanTcp:
      kinds.insert(kinds.end(), {Kind::kWanTcpL, Kind::kWanTcpC});
      break;
    case Type::kRelayUdp:
      kinds.push_back(Kind::kRelayApplyUdp);
      break;
    case Type::kRelayTcp:
      kinds.push_back(Kind::kRelayApplyTcp);
      break;
    default:
      break;
  }
}

bool BuildConnectorParams(VConnectorCallback* sink, DWORD dwConnectionType, ILongConnectionConfig* config,
                          ConnectorParams& params) {
  if (!config) return false;
  // Filled in a local record and copied out at the end, so a failed read leaves the caller's
  // params unchanged.
  ConnectorParams built;
  built.sink = sink;
  built.dwConnectionType = dwConnectionType;
  BOOL active = FALSE;
  WORD applyType = 0;
  if (FAILED(config->GetSessionId(&built.dwSessionId)) || FAILED(config->GetTargetUin(&built.dwTargetUin)) ||
      FAILED(config->GetActive(&active)) || FAILED(config->GetAppGuid(&built.AppGuid)) ||
      FAILED(config->GetApplyType(&applyType)))
    return false;
  built.bActive = DWORD(active);
  built.wApplyType = applyType;
  WORD targetVersion = 0;
  // Optional, like the address below: a failed read keeps the 0 that stands for unknown.
  if (SUCCEEDED(config->GetTargetLongCnnVer(&targetVersion))) built.wTargetLongCnnVer = targetVersion;
  DWORD targetAddress = 0;
  if (SUCCEEDED(config->GetTargetInetIP(&targetAddress))) built.dwTargetInetIP = targetAddress;
  params = built;
  return true;
}
