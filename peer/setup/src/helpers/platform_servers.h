// Servers Peerway reaches directly: a server of the "platform" settings, and the sync server
// that the synchronised UDP connectors ping, chosen from the server list or the settings.
#pragma once

#include <functional>

#include <QString>

#include "helpers/peer_identity.h"
#include "shared/misc_util.h"

namespace peerway {

struct ServerAddress {
  QString ip;
  WORD port = 0;
};

// The server under `addressKey` (a non-empty text) and `portKey` (a non-zero word) of the
// "platform" settings; false, leaving `server` as it was, when either is missing.
[[nodiscard]] ZV_TEST_API bool ReadPlatformServer(const QString& addressKey, const QString& portKey,
                                                  ServerAddress& server);

// A sync server of server list 5, the first entry that is not of net type 2 kept with
// probability 1/2, the next with 1/4 and so on (`draw` gives the 15-bit random numbers: odd
// keeps the entry); without one, the server of the settings "LONGCONN_SERVER_SYNSERVERIP1" and
// "LONGCONN_SERVER_SYNSERVER1PORT".
[[nodiscard]] ZV_TEST_API bool FindSyncServer(ServerAddress& server, const ServiceSource& services = PlatformService,
                                              const std::function<int()>& draw = MiscUtil::MakeUniqueId);

}  // namespace peerway
