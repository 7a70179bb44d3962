// The connection kinds used under a SOCKS5 proxy: an outgoing TCP connection through the
// proxy (CONNECT), a listening socket on the proxy (BIND) and UDP relayed by the proxy
// (UDP ASSOCIATE).
#pragma once

#include <atomic>
#include <memory>

#include "async_socket.h"
#include "network/socket_base.h"
#include "sink_vectors.h"
#include "socks5_proxy_socket.h"
#include "udp_object_base.h"

namespace netsock {

// Copies the proxy part of the settings: host, user name and password only when present
// (`always`: whatever they hold).
void ApplySock5Proxy(const tagProxyInfo& proxy, tagSock5Target& target, bool always);

class CNetSock5ConnectTCP : public VConnectTCP {
 public:
  explicit CNetSock5ConnectTCP(CIMSocketRegistry& registry) : m_registry(registry) {}

  void SetProxy(const tagProxyInfo& proxy) override { ApplySock5Proxy(proxy, m_target, false); }
  BOOL Connect(const tagConnectParam& param) override;
  void Close() override { m_negotiation.reset(); }
  void AddSink(VConnectTCPSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VConnectTCPSink* sink) override { m_sinks.Remove(sink); }

 protected:
  ~CNetSock5ConnectTCP() override = default;

 private:
  void OnResult(int result);
  void Notify(LPCWSTR error, VTCPSocket* stream);

  CIMSocketRegistry& m_registry;
  tagConnectParam m_param;
  std::unique_ptr<CSock5ProxySocket> m_negotiation;
  tagSock5Target m_target;
  PlainSinks<VConnectTCPSink> m_sinks;
  AliveToken m_alive;
};

class CIMSock5ListenTCP : public VListenTCP {
 public:
  explicit CIMSock5ListenTCP(CIMSocketRegistry& registry) : m_registry(registry) {}

  void SetProxy(const tagProxyInfo& proxy) override;
  BOOL Open(const tagListenParam& param) override;
  void Close() override { m_negotiation.reset(); }
  void AddSink(VListenTCPSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VListenTCPSink* sink) override { m_sinks.Remove(sink); }

 protected:
  ~CIMSock5ListenTCP() override = default;

 private:
  void OnBound(int result);
  void OnAccepted(int result);

  CIMSocketRegistry& m_registry;
  tagListenParam m_param;
  std::unique_ptr<CSock5ProxySocket> m_negotiation;
  tagSock5Target m_target;
  PlainSinks<VListenTCPSink> m_sinks;
  AliveToken m_alive;
};

// The datagram socket of a SOCKS5 UDP association with its control connection, which
// stays open as long as the association lives.
class CSock5UdpSocket : public CIMAsyncSocket {
 public:
  explicit CSock5UdpSocket(CIMSocketRegistry& registry);
  ~CSock5UdpSocket() override;

  // Closes the control connection, then the datagram socket.
  void Close() override;

  // Creates the control connection and starts UDP ASSOCIATE for the local datagram port.
  // Failures after the start arrive through openResult.
  void StartAssociation(const tagSock5Target& target);

  const QString& RelayAddress() const { return m_relayAddress; }
  UINT RelayPort() const { return m_relayPort; }

  ListenerList<int> openResult;
  ListenerList<int> closeList;

 private:
  void OnAssociated(int result, const QString& address, UINT port);
  void OnControlClosed(int error);

  AliveToken m_alive;
  tagSock5Target m_target;
  QString m_relayAddress;
  UINT m_relayPort = 0;
  CSock5ProxySocket m_control;
};

class CSock5UDP : public CUdpObjectBase {
 public:
  explicit CSock5UDP(CIMSocketRegistry& registry);

  void SetProxy(const tagProxyInfo& proxy) override { ApplySock5Proxy(proxy, m_target, true); }
  BOOL Open(const tagUDPOpenParam& param) override;
  int SendTo(const QString& host, UINT port, int length, const BYTE* data) override;
  void Close() override { m_socket->Close(); }
  int GetSockOpt(int option, int* value) override;
  BOOL SetSockOpt(int option, const void* value, int length) override;
  BOOL GetPeerName(QString& address, UINT& port) override { return m_socket->GetPeerName(address, port); }
  BOOL GetSockName(QByteArray& address, UINT& port) override;
  BOOL AttachToRecvThread(void* token) override { return m_socket->AttachToRecvThread(token, this); }

 protected:
  ~CSock5UDP() override;

 private:
  void OnOpened(int result);
  void OnReceive(int error);
  void OnClosed(int error);

  tagSock5Target m_target;
  std::unique_ptr<CSock5UdpSocket> m_socket;
  AliveToken m_alive;
};

}  // namespace netsock
