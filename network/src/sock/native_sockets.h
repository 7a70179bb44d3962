// The connection kinds used without a proxy: an outgoing TCP connection, a listening TCP
// socket and a UDP socket. Host names go through the host resolver service.
#pragma once

#include <memory>

#include "async_socket.h"
#include "host_lookup.h"
#include "network/socket_base.h"
#include "sink_vectors.h"
#include "udp_object_base.h"

namespace netsock {

// Makes one outgoing connection and gives its socket away on success. Results reach the sinks,
// save for an attempt that fails within Connect itself, which the return value reports.
class CNativeConnectTcp : public VConnectTCP {
 public:
  explicit CNativeConnectTcp(CIMSocketRegistry& registry);

  // Proxy settings have no effect on a direct connection.
  void SetProxy(const tagProxyInfo&) override {}
  BOOL Connect(const tagConnectParam& param) override;
  void Close() override;
  void AddSink(VConnectTCPSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VConnectTCPSink* sink) override { m_sinks.Remove(sink); }

 protected:
  // Protected, so that outside code ends the object's life through Release and not with delete.
  ~CNativeConnectTcp() override;

 private:
  BOOL ConnectNow();
  void OnResolved(LONG result, const QString& address);
  void OnSocketConnect(int error);
  void Notify(LPCWSTR error, VTCPSocket* stream);

  CIMSocketRegistry& m_registry;
  tagConnectParam m_param;
  std::unique_ptr<CIMAsyncSocket> m_socket;
  ComPtr<ResolveSinkAdapter> m_resolveSink;
  DWORD m_cookie = 0;
  PlainSinks<VConnectTCPSink> m_sinks;
  // Declared last and therefore destroyed first: listeners still registered under it expire before
  // the other members go.
  AliveToken m_alive;
};

// Keeps one listening socket for its whole life; accepted connections get sockets of their own in
// the same registry.
class CNativeListenTCP : public VListenTCP {
 public:
  explicit CNativeListenTCP(CIMSocketRegistry& registry);

  void SetProxy(const tagProxyInfo&) override {}
  BOOL Open(const tagListenParam& param) override;
  void Close() override;
  void AddSink(VListenTCPSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VListenTCPSink* sink) override { m_sinks.Remove(sink); }

 protected:
  ~CNativeListenTCP() override;

 private:
  void OnAccept(int error);
  BOOL FailOpen(const QString& text);

  CIMSocketRegistry& m_registry;
  tagListenParam m_param;
  // Built before the constructor's body, which already adds a listener to it. It uses m_registry,
  // so that member has to stay declared above it.
  std::unique_ptr<CIMAsyncSocket> m_socket = std::make_unique<CIMAsyncSocket>(m_registry);
  PlainSinks<VListenTCPSink> m_sinks;
  AliveToken m_alive;
};

// One datagram socket whose open state and sinks live in the base class. The socket object exists
// from construction on, but has no port until bind has run.
class CNativeUDP : public CUdpObjectBase {
 public:
  // Size of the stack buffer for one receive, and so the most bytes the sinks get per notice.
  static constexpr int kReceiveBuffer = 10240;

  explicit CNativeUDP(CIMSocketRegistry& registry);

  void SetProxy(const tagProxyInfo&) override {}
  BOOL Open(const tagUDPOpenParam& param) override;
  int SendTo(const QString& host, UINT port, int length, const BYTE* data) override;
  void Close() override;
  int GetSockOpt(int option, int* value) override;
  BOOL SetSockOpt(int option, const void* value, int length) override;
  BOOL GetPeerName(QString& address, UINT& port) override;
  BOOL GetSockName(QByteArray& address, UINT& port) override;
  BOOL AttachToRecvThread(void* token) override;

 protected:
  ~CNativeUDP() override;

 private:
  BOOL bind();
  void OnResolved(LONG result, const QString& address);
  void OnReceive(int error);
  void OnClose(int error);
  // An empty address where there is none.
  void NotifyOpenAt(LPCWSTR error, const QString& address, UINT port);

  tagUDPOpenParam m_param;
  std::unique_ptr<CIMAsyncSocket> m_socket;
  ComPtr<ResolveSinkAdapter> m_resolveSink;
  // Non-zero while a lookup is outstanding; the destructor then cancels it.
  DWORD m_cookie = 0;
  AliveToken m_alive;
};

// Sets the UDP socket buffers: 81920 bytes, or 49152 when that is refused.
void SetUdpBuffers(CIMAsyncSocket& socket);

}  // namespace netsock
