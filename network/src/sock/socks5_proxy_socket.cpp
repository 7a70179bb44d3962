#include "socks5_proxy_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

BOOL CSock5ProxySocket::start(BYTE command) {
  m_command = command;
  m_state = ConnectingProxy;
  if (Connect(QString::fromUtf8(m_target.proxyHost), m_target.proxyPort)) return TRUE;
  if (IsWouldBlock(NetLastError())) {
    log(u"connecting please wait..."_s);
    return TRUE;
  }
  fail();
  return FALSE;
}

void CSock5ProxySocket::log(const QString& text) { logList.Fire(text); }

bool CSock5ProxySocket::SendAll(const QByteArray& bytes) {
  return !bytes.isEmpty() && Send(bytes.constData(), int(bytes.size())) == bytes.size();
}

void CSock5ProxySocket::fail() {
  const int previous = m_state;
  m_state = Idle;
  FireResult(previous, 0);
}

void CSock5ProxySocket::FireResult(int previousState, int result) {
  switch (m_command) {
    case socks5::kCmdConnect:
      connectResult.Fire(result);
      break;
    case socks5::kCmdBind:
      (previousState == Established ? bindSecondReply : bindFirstReply).Fire(result);
      break;
    case socks5::kCmdUdpAssociate:
      udpAssociateResult.Fire(result, m_relay.address, m_relay.port);
      break;
    default:
      break;
  }
}

void CSock5ProxySocket::OnConnect(int error) {
  if (m_state != ConnectingProxy) return;
  m_state = GreetingSent;
  if (error != 0) {
    log(u"construct tcp connection to sock5 server fail!"_s);
    fail();
    return;
  }
  if (!GetSockName(m_localAddress, m_localPort)) {
    log(u"get local_ip:local_port fail!"_s);
    fail();
    return;
  }
  log(u"construct tcp connection to sock5 server success, send AuthMethodNego..."_s);
  m_method = m_target.userName.isEmpty() ? socks5::kMethodNone : socks5::kMethodUserPassword;
  if (!SendAll(socks5::Greeting(m_method))) {
    log(u"send AuthMethodNego fail!"_s);
    fail();
    return;
  }
  log(u"send AuthMethodNego success, waiting reply..."_s);
}

void CSock5ProxySocket::OnReceive(int error) {
  switch (m_state) {
    case GreetingSent:
      OnMethodReply(error);
      break;
    case SubNegotiationSent:
      OnSubNegotiationReply(error);
      break;
    case RequestSent:
      OnRequestReply(error);
      break;
    case Established:
      if (m_command == socks5::kCmdBind) {
        OnRequestReply(error);
      } else {
        // Nothing more is expected on an established control connection; reading keeps
        // the close of the connection visible.
        char discard[256];
        (void)Receive(discard, sizeof discard);
      }
      break;
    default:
      break;
  }
}

void CSock5ProxySocket::OnMethodReply(int error) {
  m_state = SubNegotiationSent;
  if (error != 0) {
    log(u"AuthMethodNego reply fail! nErrorCode!=0"_s);
    fail();
    return;
  }
  BYTE reply[2] = {};
  if (Receive(reply, 2) != 2 || reply[0] != socks5::kVersion || reply[1] != m_method) {
    log(u"AuthMethodNego reply fail!"_s);
    fail();
    return;
  }
  log(u"AuthMethodNego reply success..."_s);
  if (m_method == socks5::kMethodNone) {
    sendRequest();
  } else {
    SendSubNegotiation();
  }
}

void CSock5ProxySocket::SendSubNegotiation() {
  log(u"send SubNego, ..."_s);
  if (!SendAll(socks5::SubNegotiation(m_target.userName, m_target.password))) fail();
}

void CSock5ProxySocket::OnSubNegotiationReply(int error) {
  m_state = SubNegotiationHandled;
  if (error != 0) {
    log(u"SubNegoReply fail! nErrorCode!=0"_s);
    fail();
    return;
  }
  BYTE reply[2] = {};
  // The first byte (the sub-negotiation version) is not checked.
  if (Receive(reply, 2) != 2 || reply[1] != 0x00) {
    fail();
    return;
  }
  sendRequest();
}

void CSock5ProxySocket::sendRequest() {
  m_state = RequestSent;
  const QByteArray request = socks5::Request(m_command, m_target.targetHost, m_bindAddress, WORD(m_target.targetPort));
  log(u"send request cmd..."_s);
  if (!SendAll(request)) {
    log(u"send request cmd fail!"_s);
    fail();
    return;
  }
  log(u"request cmd sended, wait reply..."_s);
}

void CSock5ProxySocket::OnRequestReply(int error) {
  if (m_state != Established) m_state = RequestHandled;
  if (error != 0) {
    log(u"RequestCmdReply fail! nErrorCode!=0"_s);
    fail();
    return;
  }
  BYTE reply[socks5::kReplyLength] = {};
  const int received = Receive(reply, socks5::kReplyLength);
  if (received <= 0) {
    log(u"request cmd reply fail. (buf_len==0) || (buf_len==SOCKET_ERROR)"_s);
    fail();
    return;
  }
  log(u"handle request cmd reply..."_s);
  socks5::BoundAddress address;
  const QString failure = socks5::ParseReply(reply, received, address);
  if (!failure.isNull()) {
    log(failure);
    log(u"handle request cmd reply fail!"_s);
    fail();
    return;
  }
  (m_command == socks5::kCmdUdpAssociate ? m_relay : m_bound) = address;
  log(u"handle request cmd reply success!"_s);
  const int previous = m_state;
  m_state = Established;
  FireResult(previous, 1);
}

void CSock5ProxySocket::OnSend(int error) {
  if (m_state == Established) sendList.Fire(error);
}

void CSock5ProxySocket::OnAccept(int) {}

void CSock5ProxySocket::OnClose(int error) {
  if (m_state == Established) {
    closeList.Fire(error);
    return;
  }
  // A proxy that drops the connection during the negotiation fails it, so the owner hears
  // of the failure instead of waiting for nothing.
  if (m_state != Idle) {
    (void)AsyncSelect(0);
    fail();
  }
}

}  // namespace netsock
