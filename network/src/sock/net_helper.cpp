#include "network/net_helper.h"

#include <bit>
#include <map>
#include <mutex>

#include <QFile>
#include <QUrl>

#include "port/ipv4_endpoint.h"
#include "port/network_interfaces.h"
#include "port/socket_error.h"

using namespace Qt::StringLiterals;

namespace UtilNetWorkHelper {

namespace {

// Module-wide values, set and read on the main thread.
struct HelperState {
  DWORD wanAddress = 0;
  QString defaultLocalIP;
  QStringList localAddressOverride;
  bool proxyEnabled = false;
  std::map<DWORD, DWORD> nextHops;  // destination → next hop last seen
};

HelperState& State() {
  static HelperState s;
  return s;
}

// The machine's own IPv4 addresses in interface order: the override when one is set, else
// every address of an interface that is up and not a loopback.
QStringList OwnAddresses() {
  if (!State().localAddressOverride.isEmpty()) return State().localAddressOverride;
  QStringList result;
  for (const DWORD address : port::OwnIpv4Addresses()) result.append(IPToString(address));
  return result;
}

// "scheme://[user[:password]@]host[:port]" or "host:port" as a proxy record; the scheme
// decides the kind (http or none: HTTP; socks, socks5, socks5h: SOCKS5).
bool ProxyFromText(const QString& text, tagProxyInfo& proxy) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  const QUrl url(trimmed.contains(u"://"_s) ? trimmed : u"http://"_s + trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  int type = PROXY_TYPE_NONE;
  int defaultPort = 0;
  if (scheme == u"http") {
    type = PROXY_TYPE_HTTP;
    defaultPort = 80;
  } else if (scheme == u"socks" || scheme == u"socks5" || scheme == u"socks5h") {
    type = PROXY_TYPE_SOCKS5;
    defaultPort = 1080;
  } else {
    return false;  // https and other proxy kinds are not spoken here
  }
  proxy.type = type;
  proxy.host = url.host().toUtf8();
  proxy.port = WORD(url.port(defaultPort));
  proxy.userName = url.userName(QUrl::FullyDecoded).toUtf8();
  proxy.password = url.password(QUrl::FullyDecoded).toUtf8();
  proxy.domain = QByteArray("");
  return true;
}

QString Environment(const char* lower, const char* upper) {
  QString value = qEnvironmentVariable(lower);
  if (value.isEmpty()) value = qEnvironmentVariable(upper);
  return value;
}

// Parses /proc/net/route for the best route to `destination`; false when there is none.
// Addresses in that file are the in-memory form of network-order words, as ours are.
bool BestNextHop(const QByteArray& table, DWORD destination, DWORD& nextHop) {
  int bestBits = -1;
  uint bestMetric = 0;
  const QList<QByteArray> lines = table.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].simplified().split(' ');
    if (f.size() < 8) continue;
    bool ok[5] = {};
    const DWORD dest = f[1].toUInt(&ok[0], 16);
    const DWORD gateway = f[2].toUInt(&ok[1], 16);
    const uint flags = f[3].toUInt(&ok[2], 16);
    const uint metric = f[6].toUInt(&ok[3]);
    const DWORD mask = f[7].toUInt(&ok[4], 16);
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]) || !(flags & 1u)) continue;
    if ((destination & mask) != dest) continue;
    const int bits = std::popcount(mask);
    if (bits > bestBits || (bits == bestBits && metric < bestMetric)) {
      bestBits = bits;
      bestMetric = metric;
      // An on-link route reaches the destination itself.
      nextHop = gateway != 0 ? gateway : destination;
    }
  }
  return bestBits >= 0;
}

}  // namespace

BOOL SetWanIP(DWORD address) {
  State().wanAddress = address;
  return TRUE;
}

DWORD GetWanIP() { return State().wanAddress; }

int InitNetwork() {
  // Nothing to start on this platform: sockets are ready, and sends never raise SIGPIPE
  // because every send passes MSG_NOSIGNAL.
  return 1;
}

DWORD FormatNetworkError(int errorCode, QString& message) {
  const QString text = port::socket_error::Description(errorCode);
  if (text.isNull()) return 0;
  message = text;
  return DWORD(message.size());
}

void SetDefaultLocalIP(const QString& address) { State().defaultLocalIP = address; }
QString GetDefaultLocalIP() { return State().defaultLocalIP; }

QString IPToString(DWORD address) { return port::Ipv4Text(address); }

DWORD StringToIP(const QString& text) { return port::ParseIpv4(text).value_or(0xFFFFFFFFu); }

int ParseURL(const QString& url, DWORD& scheme, QString& host, QString& path, WORD& port) {
  scheme = 0xFFFFFFFF;
  if (url.isEmpty()) return 0;
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.isRelative()) return 0;
  static const std::pair<const char16_t*, std::pair<DWORD, int>> schemes[] = {
      {u"ftp", {1, 21}}, {u"gopher", {2, 70}}, {u"http", {3, 80}},  {u"https", {4, 443}},
      {u"file", {5, 0}}, {u"news", {6, 0}},    {u"mailto", {7, 0}},
  };
  int defaultPort = 0;
  const QString name = parsed.scheme().toLower();
  for (const auto& [text, value] : schemes) {
    if (name == QStringView(text)) {
      scheme = value.first;
      defaultPort = value.second;
    }
  }
  if ((scheme == 3 || scheme == 4 || scheme == 1) && parsed.host().isEmpty()) {
    scheme = 0xFFFFFFFF;
    return 0;
  }
  host = parsed.host();
  path = parsed.path(QUrl::FullyEncoded);
  if (path.isEmpty() && !host.isEmpty()) path = u"/"_s;
  if (parsed.hasQuery()) path += u'?' + parsed.query(QUrl::FullyEncoded);
  port = WORD(parsed.port(defaultPort));
  return 1;
}

int IsLocalInLan() {
  const DWORD wan = GetWanIP();
  if (wan == 0) return 1;
  for (const QString& address : OwnAddresses())
    if (StringToIP(address) == wan) return 0;
  return 1;
}

QString GetLocalIP(DWORD* ip, int notWan) {
  const QStringList addresses = OwnAddresses();
  QString chosen;
  if (addresses.size() == 1) {
    chosen = addresses.first();
  } else if (addresses.size() > 1) {
    const DWORD wan = GetWanIP();
    QString fallback;
    for (const QString& address : addresses) {
      if (address == u"0.0.0.0" || address.startsWith(u"169")) continue;
      if (fallback.isEmpty()) {
        fallback = address;
        if (wan == 0) break;
      }
      const bool isWan = StringToIP(address) == wan;
      if (notWan ? !isWan : isWan) {
        chosen = address;
        break;
      }
    }
    if (chosen.isEmpty()) chosen = fallback;
  }
  if (ip) *ip = chosen.isEmpty() ? 0 : StringToIP(chosen);
  return chosen;
}

void SetLocalAddresses(const QStringList& addresses) { State().localAddressOverride = addresses; }

// The environment's proxy in place of the browser's: http_proxy gives an HTTP proxy (its
// user name and password from the URL), all_proxy an HTTP or SOCKS5 proxy by its scheme;
// https_proxy is not used, as the browser list's https entries were not. no_proxy set to "*"
// turns the proxy off; other no_proxy entries name single hosts, which a process-wide setting
// cannot honour, and are not applied.
int GetIEProxySetting(tagProxyInfo& proxy) {
  if (Environment("no_proxy", "NO_PROXY").trimmed() == u"*") return 0;
  for (const QString& text : {Environment("http_proxy", "HTTP_PROXY"), Environment("all_proxy", "ALL_PROXY")}) {
    tagProxyInfo found;
    if (!ProxyFromText(text, found)) continue;
    proxy.type = found.type;
    proxy.host = found.host;
    proxy.port = found.port;
    proxy.userName = found.userName;
    proxy.password = found.password;
    proxy.domain = found.domain;
    return 1;
  }
  return 0;
}

int IsNetConnectionOK() { return port::AnyInterfaceRunning() ? 1 : 0; }

int IsRouteChanged(DWORD destination) {
  if (destination == 0) return 0;
  QFile file(u"/proc/net/route"_s);
  if (!file.open(QIODevice::ReadOnly)) return 0;  // no route query available
  DWORD nextHop = 0;
  if (!BestNextHop(file.readAll(), destination, nextHop)) return 1;
  DWORD& seen = State().nextHops[destination];
  if (seen == nextHop) return 0;
  const DWORD before = seen;
  seen = nextHop;
  return before != 0 ? 1 : 0;
}

void SetProxyEnabled(bool enabled) { State().proxyEnabled = enabled; }

}  // namespace UtilNetWorkHelper
