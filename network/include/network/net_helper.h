// Module-wide network helpers: the WAN and default local address, address text conversion,
// URL splitting, the local-address and NAT test, the environment's proxy settings, the
// connectivity and route-change tests, and the proxy settings record.
//
// IPv4 addresses travel as a DWORD in network byte order, as inet_addr gives it: the first
// number of the dotted text is the lowest-addressed byte (the low-order byte on x86-64), so
// 1.2.3.4 is 0x04030201. StringToIP and IPToString are the one pair that converts between
// that DWORD and dotted text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "port/types.h"
#include "port/visibility.h"

// Proxy kinds. 5 (take the environment's settings) is the proxy tester's own value and never
// reaches the socket factories.
enum PROXY_TYPE : int { PROXY_TYPE_NONE = 0, PROXY_TYPE_SOCKS5 = 1, PROXY_TYPE_HTTP = 4 };

// Proxy settings handed to a socket's SetProxy. Texts are UTF-8 without terminator.
struct tagProxyInfo {
  int type = PROXY_TYPE_NONE;
  QByteArray host;
  WORD port = 0;
  QByteArray userName;
  QByteArray password;
  QByteArray reserved;
  int credentialDialog = 0;  // 1: settings came from the environment; the HTTP tunnel may ask the user
  QByteArray domain;
};

namespace UtilNetWorkHelper {

ZV_TEST_API BOOL SetWanIP(DWORD address);
ZV_API DWORD GetWanIP();

// Prepares the process for sockets; 1 on success.
ZV_API int InitNetwork();

// The system's message for an errno value; returns its length, 0 when there is none.
DWORD FormatNetworkError(int errorCode, QString& message);

ZV_API void SetDefaultLocalIP(const QString& address);
ZV_API QString GetDefaultLocalIP();

// Dotted text of an address in network byte order.
ZV_API QString IPToString(DWORD address);
// Network-byte-order address of a dotted text; 0xFFFFFFFF (INADDR_NONE) when it is not one.
ZV_API DWORD StringToIP(const QString& text);

// Splits a URL. scheme: ftp 1, gopher 2, http 3, https 4, file 5, news 6, mailto 7, else
// 0xFFFFFFFF; port: the explicit one or the scheme's default. Returns 0 for no URL.
ZV_TEST_API int ParseURL(const QString& url, DWORD& scheme, QString& host, QString& path, WORD& port);

// 1 when the machine sits behind a NAT as far as it can tell; 0 when one of its own
// addresses is the WAN address.
ZV_TEST_API int IsLocalInLan();
// The local address to use as text and, when `ip` is given, as a number. notWan = 0 prefers
// the WAN address among the machine's own, notWan != 0 the first other one.
ZV_API QString GetLocalIP(DWORD* ip, int notWan);
// Replaces the machine's own address list used by IsLocalInLan and GetLocalIP (dotted texts,
// in order); an empty list asks the system again. Tests use loopback addresses here.
ZV_API void SetLocalAddresses(const QStringList& addresses);

// Reads the proxy of the environment (http_proxy, all_proxy, no_proxy); 1 when an HTTP or a
// SOCKS5 proxy was found and written into the record, else 0 and the record is untouched.
ZV_API int GetIEProxySetting(tagProxyInfo& proxy);

// 0 only when the system reports no connected network interface.
ZV_API int IsNetConnectionOK();
// 1 when the next hop towards `destination` changed since the last query for it.
ZV_API int IsRouteChanged(DWORD destination);

void SetProxyEnabled(bool enabled);

}  // namespace UtilNetWorkHelper
