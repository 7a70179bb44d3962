/*
 * Creates the TCP connect, TCP listen and UDP objects for a proxy kind and hands each one to the
 * caller with a reference added. The ordinary creators take the kind from the user's settings
 * unless forceDirect is set, and give a proxied object the record built from those settings. The
 * two creators for proxy validation take the kind as an argument and read no settings. A non-null
 * out pointer is cleared before anything else, so it is null whenever the result is 0.
 */
#include "network/socket_factory.h"

#include "common/platform_core.h"
#include "interfaces/net_env.h"
#include "native_sockets.h"
#include "net_log.h"
#include "program_sockets.h"
#include "proxy_kinds.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace Network {

namespace {

// A text that cannot be read comes back as empty bytes, so the record does not tell a missing
// setting from an empty one.
QByteArray Utf8Field(IBaseData* settings, LPCWSTR name) {
  BStr text;
  if (FAILED(settings->GetStr(name, text.Put()))) return {};
  return text.ToQString().toUtf8();
}

// The proxy kind of the user's settings (0 without a network environment or settings) and,
// for a proxy, the record built from the settings.
int ConfiguredProxy(tagProxyInfo& proxy) {
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return PROXY_TYPE_NONE;
  ComPtr<INetworkEnv> env;
  if (FAILED(core->GetService(env.Put())) || !env) return PROXY_TYPE_NONE;
  BYTE type = 0;
  BOOL natDirect = 0;
  BOOL publicDirect = 0;
  if (FAILED(env->GetNetworkType(&type, &natDirect, &publicDirect)) || type == 0) return PROXY_TYPE_NONE;
  ComPtr<IBaseData> settings;
  // The kind is returned even when the settings object cannot be had; the record then keeps its
  // default values.
  if (SUCCEEDED(env->GetProxySettings(settings.Put())) && settings) {
    WORD port = 0;
    if (SUCCEEDED(settings->GetWord(u"wProxy_Port", &port))) proxy.port = port;
    proxy.host = Utf8Field(settings.get(), u"strProxy_Addr");
    proxy.userName = Utf8Field(settings.get(), u"strProxy_UserName");
    proxy.password = Utf8Field(settings.get(), u"strProxy_Password");
    proxy.domain = Utf8Field(settings.get(), u"strProxy_Domain");
  }
  return type;
}

template <typename T>
int HandOut(T* object, T** out) {
  if (!object) return 0;
  // This reference belongs to the caller, who gives it back with Release.
  object->AddRef();
  *out = object;
  return 1;
}

}  // namespace

int CreateConnectTCP(int forceDirect, VConnectTCP** connect) {
  if (!connect) return 0;
  *connect = nullptr;
  tagProxyInfo proxy;
  const int kind = forceDirect ? PROXY_TYPE_NONE : ConfiguredProxy(proxy);
  VConnectTCP* object = netsock::MakeConnectTCP(kind, netsock::ProgramSockets());
  if (object && kind != PROXY_TYPE_NONE) object->SetProxy(proxy);
  return HandOut(object, connect);
}

int CreateListenTCP(int forceDirect, VListenTCP** listen) {
  if (!listen) return 0;
  *listen = nullptr;
  tagProxyInfo proxy;
  const int kind = forceDirect ? PROXY_TYPE_NONE : ConfiguredProxy(proxy);
  VListenTCP* object = netsock::MakeListenTCP(kind, netsock::ProgramSockets());
  if (object && kind != PROXY_TYPE_NONE) object->SetProxy(proxy);
  return HandOut(object, listen);
}

int CreateUDP(int forceDirect, VUDPObject** udp) {
  if (!udp) {
    netsock::NetLog(u"DORASSERT", 2, u"NULL == ppUDP"_s);
    return 0;
  }
  *udp = nullptr;
  tagProxyInfo proxy;
  const int kind = forceDirect ? PROXY_TYPE_NONE : ConfiguredProxy(proxy);
  // Another kind is only logged: MakeUDP is still asked for it, and a null answer becomes 0 in
  // HandOut.
  if (kind != PROXY_TYPE_NONE && kind != PROXY_TYPE_SOCKS5 && kind != PROXY_TYPE_HTTP)
    netsock::NetLog(u"DORASSERT", 2, u"UnHandled"_s);
  VUDPObject* object = netsock::MakeUDP(kind, netsock::ProgramSockets());
  if (object && kind != PROXY_TYPE_NONE) object->SetProxy(proxy);
  return HandOut(object, udp);
}

int CreateConnectTCPForProxyValidate(int proxyType, VConnectTCP** connect) {
  if (!connect) return 0;
  *connect = nullptr;
  // Neither the saved kind nor the saved record is used, so the object has no proxy data from here
  // until its SetProxy is called.
  return HandOut(netsock::MakeConnectTCP(proxyType, netsock::ProgramSockets()), connect);
}

int CreateUDPForProxyValidate(int proxyType, VUDPObject** udp) {
  if (!udp) return 0;
  *udp = nullptr;
  // The HTTP kind tests UDP without a proxy: the tunnel carries no datagrams.
  return HandOut(
      netsock::MakeUDP(proxyType == PROXY_TYPE_HTTP ? PROXY_TYPE_NONE : proxyType, netsock::ProgramSockets()), udp);
}

}  // namespace Network
