// The SOCKS5 negotiation socket: connects to the proxy, offers one method, authenticates
// with user name and password when one is set, sends one request (CONNECT, BIND or UDP
// ASSOCIATE) and evaluates the reply. Results go to listener lists; every failure ends in
// state 0 and one result of 0.
#pragma once

#include <QByteArray>
#include <QString>

#include "async_socket.h"
#include "listener_list.h"
#include "socks5_codec.h"

namespace netsock {

// Where to negotiate and what to ask for. Texts are UTF-8.
struct tagSock5Target {
  QByteArray proxyHost;
  UINT proxyPort = 0;
  QByteArray userName;
  QByteArray password;
  QByteArray targetHost;
  UINT targetPort = 0;
};

class CSock5ProxySocket : public CIMAsyncSocket {
 public:
  enum State {
    Idle = 0,
    BindRequested = 1,
    UdpRequested = 2,
    ConnectRequested = 3,
    ConnectingProxy = 4,
    GreetingSent = 5,
    SubNegotiationSent = 6,
    SubNegotiationHandled = 7,
    RequestSent = 8,
    RequestHandled = 9,
    Established = 10,
  };

  explicit CSock5ProxySocket(CIMSocketRegistry& registry) : CIMAsyncSocket(registry) {}
  ~CSock5ProxySocket() override = default;

  void SetTarget(const tagSock5Target& target) { m_target = target; }
  const tagSock5Target& Target() const { return m_target; }
  void SetBindAddress(DWORD address) { m_bindAddress = address; }

  // Each returns FALSE when the negotiation failed at once (the result list has fired).
  BOOL StartConnect() { return Start(socks5::kCmdConnect); }
  BOOL StartBind() { return Start(socks5::kCmdBind); }
  BOOL StartUdpAssociate() { return Start(socks5::kCmdUdpAssociate); }

  int GetState() const { return m_state; }
  const socks5::BoundAddress& Bound() const { return m_bound; }
  const socks5::BoundAddress& Relay() const { return m_relay; }

  // Result lists fire with 1 for success and 0 for failure; a listener may destroy the socket.
  ListenerList<const QString&> logList;
  ListenerList<int> connectResult;
  ListenerList<int> bindFirstReply;
  ListenerList<int> bindSecondReply;
  ListenerList<int, const QString&, UINT> udpAssociateResult;
  ListenerList<int> sendList;
  ListenerList<int> closeList;

 protected:
  void OnReceive(int error) override;
  void OnSend(int error) override;
  void OnAccept(int error) override;
  void OnConnect(int error) override;
  void OnClose(int error) override;

 private:
  BOOL Start(BYTE command);
  void Fail();
  // Fires the command's result list; touches no member afterwards.
  void FireResult(int previousState, int result);
  void Log(const QString& text);
  bool SendAll(const QByteArray& bytes);
  void OnMethodReply(int error);
  void OnSubNegotiationReply(int error);
  void OnRequestReply(int error);
  void SendSubNegotiation();
  void SendRequest();

  tagSock5Target m_target;
  QString m_localAddress;
  UINT m_localPort = 0;
  socks5::BoundAddress m_relay;
  socks5::BoundAddress m_bound;
  DWORD m_bindAddress = 0;
  BYTE m_command = 0;
  BYTE m_method = socks5::kMethodNone;
  int m_state = Idle;
};

}  // namespace netsock
