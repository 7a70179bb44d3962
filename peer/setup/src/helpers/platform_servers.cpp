/*
 * Finds servers to contact directly: FindSyncServer draws one from the server list and falls back
 * to ReadPlatformServer, which reads an address and port from the settings.
 */
#include "helpers/platform_servers.h"

#include "interfaces/server_list.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/text_log.h"
#include "storage/config.h"

namespace peerway {
namespace {

constexpr BYTE kSyncServerList = 5;
// Entries of this net type are no sync servers for us.
constexpr BYTE kSkippedNetType = 2;

}  // namespace

bool ReadPlatformServer(const QString& addressKey, const QString& portKey, ServerAddress& server) {
  const QString ip = DOR::LoadStringW(addressKey);
  WORD port = 0;
  if (ip.isEmpty() || !DOR::Config::GetWord(portKey, port) || port == 0) return false;
  // Assigned only after both values have passed, so a failure leaves the caller's server
  // untouched.
  server = {ip, port};
  return true;
}

bool FindSyncServer(ServerAddress& server, const ServiceSource& services, const std::function<int()>& draw) {
  ServerAddress found;
  ComPtr<IBaseArray> list;
  const auto lists = FindService<IServerListMgr>(services);
  UINT count = 0;
  if (!lists || FAILED(lists->GetServerList(kSyncServerList, list.Put())) || !list || FAILED(list->GetCount(&count)) ||
      count == 0)
    TextLog::Write(TextLog::kNormal, u"LCLog", QStringLiteral("均衡屁掉了？！"));
  // A missing list leaves `count` at 0, so the loop is skipped and the settings decide.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(list->GetSubData(i, entry.Put())) || !entry) continue;
    BYTE netType = 0;
    (void)entry->GetByte(u"cNetType", &netType);
    if (netType == kSkippedNetType) continue;
    DWORD address = 0;
    WORD port = 0;
    (void)entry->GetDword(u"dwServerIp", &address);
    (void)entry->GetWord(u"wServerPort", &port);
    // Overwritten on each pass: if no draw is odd, the last eligible entry stands. Draws of 4 and
    // 7 take the second one.
    found = {UtilNetWorkHelper::IPToString(address), port};
    if (draw() % 2 == 1) break;
  }
  // An entry without an address text or port also leads to the settings.
  if (!found.ip.isEmpty() && found.port != 0) {
    server = found;
    return true;
  }
  return ReadPlatformServer(QStringLiteral("LONGCONN_SERVER_SYNSERVERIP1"),
                            QStringLiteral("LONGCONN_SERVER_SYNSERVER1PORT"), server);
}

}  // namespace peerway
