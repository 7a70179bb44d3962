// The connector lists a long connection writes into its configuration before a request or an
// accept: which connector types the smart channel tries, in which order and with which delay,
// first when connecting ("arCreationalConfig_LONGCNN_SES_CFG") and when switching away from a
// lost or poor channel ("arSwitchConfig_LONGCNN_SES_CFG").
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

struct ILongConnectionConfig;

namespace peerway {

// A relay-server row: requested only on demand.
inline constexpr DWORD kOnDemandDelay = 0xFFFFFFFF;

struct ConnectorRow {
  WORD type;
  int priority;
  DWORD delay;

  friend bool operator==(const ConnectorRow&, const ConnectorRow&) = default;
};

enum class ConnectorTable { kCreational, kSwitch };

// The application's choices: "cPreferredProtocolType_LONGCNN_APP_CFG" 0 takes the TCP-first
// tables; "cRestrictedChannelType_LONGCNN_APP_CFG" 1 keeps the direct types (1 to 4), any
// other non-zero value the relay types (7, 8); "wRestrictedNetworkProtocol_LONGCNN_APP_CFG"
// 1 keeps the TCP (even) types, any other non-zero value the UDP (odd) ones.
struct ConnectorChoice {
  bool tcpFirst = false;
  BYTE channelRestriction = 0;
  WORD protocolRestriction = 0;
};

ZV_TEST_API std::vector<ConnectorRow> ConnectorRows(ConnectorTable table, const ConnectorChoice& choice);

// Reads the application's choices from `config`, goes to the relay servers at once when
// `quickRelay` is set and the application does not ask for direct connectors only, and writes
// both lists, a backup limit of 1 and "bHandShaked_LONGCNN_SES_CFG" 0. False when a list
// cannot be made or stored.
[[nodiscard]] ZV_TEST_API bool WriteConnectorLists(ILongConnectionConfig* config, bool quickRelay);

}  // namespace peerway
