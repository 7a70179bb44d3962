/*
 * Builds the ordered list of relay servers for one transport. RelayCandidates lets AppendListed
 * add the server-list entries that fit transport and network type, then appends two results of
 * ConfiguredOrDefault, ordered by the parity of one draw. A list that cannot be read adds nothing,
 * so the result still has at least two entries; with neither server configured these are the same
 * default server twice.
 */
#include "relay/relay_candidates.h"

#include "interfaces/server_list.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "storage/config.h"

namespace peerway {
namespace {

constexpr BYTE kRelayServerList = 4;
constexpr BYTE kTcpRelay = 1;
constexpr BYTE kUdpRelay = 2;

void AppendListed(bool tcp, BYTE selfNetType, const ServiceSource& services, std::vector<ServerAddress>& servers) {
  const auto lists = FindService<IServerListMgr>(services);
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!lists || FAILED(lists->GetServerList(kRelayServerList, list.Put())) || !list || FAILED(list->GetCount(&count)))
    return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(list->GetSubData(i, entry.Put())) || !entry) continue;
    // An untouched 0 here drops the entry, being neither 1 nor 2, whereas a network type of 0
    // below fits every client.
    BYTE transport = 0;
    BYTE netType = 0;
    (void)entry->GetByte(u"cNetType", &transport);
    (void)entry->GetByte(u"wServerNetWorkType", &netType);
    if (transport != (tcp ? kTcpRelay : kUdpRelay)) continue;
    if (netType != 0 && netType != selfNetType) continue;
    DWORD address = 0;
    WORD port = 0;
    (void)entry->GetDword(u"dwServerIp", &address);
    (void)entry->GetWord(u"wServerPort", &port);
    const QString ip = UtilNetWorkHelper::IPToString(address);
    ModuleLog::Write(u"-", 0, u"--", 2, u"CRelayServerApply", u"CRelayServerApply ip=%s,port=%d,networkType=%d",
                     ip.utf16(), int(port), int(netType));
    servers.push_back({ip, port});
  }
}

ServerAddress ConfiguredOrDefault(bool tcp, int number) {
  // For TCP and number 1 the settings are "LONGCONN_SERVER_TCPRELAYSERVER1" and
  // "LONGCONN_SERVER_TCPRELAYSERVER1PORT".
  const QString base = QStringLiteral("LONGCONN_SERVER_%1RELAYSERVER%2")
                           .arg(tcp ? QStringLiteral("TCP") : QStringLiteral("UDP"))
                           .arg(number);
  ServerAddress server;
  if (ReadPlatformServer(base, base + QStringLiteral("PORT"), server)) return server;
  // The setting replaces only the host; the port stays 5017 either way.
  QString host = DOR::LoadStringW(QStringLiteral("LONGCONN_SERVER_DEFAULTRELAYHOST"));
  if (host.isEmpty()) host = QString::fromUtf16(kDefaultRelayHost);
  return {host, kDefaultRelayPort};
}

}  // namespace

std::vector<ServerAddress> RelayCandidates(bool tcp, BYTE selfNetType, const ServiceSource& services,
                                           const std::function<int()>& draw) {
  std::vector<ServerAddress> servers;
  AppendListed(tcp, selfNetType, services, servers);
  // A draw of 7 leaves a remainder of 1, so server 2 goes before server 1.
  const bool firstFirst = draw() % 2 == 0;
  servers.push_back(ConfiguredOrDefault(tcp, firstFirst ? 1 : 2));
  servers.push_back(ConfiguredOrDefault(tcp, firstFirst ? 2 : 1));
  return servers;
}

}  // namespace peerway
