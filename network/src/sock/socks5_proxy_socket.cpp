/*
 * Runs one SOCKS5 negotiation as a state machine driven by socket events. Start connects to the
 * proxy, OnConnect sends the greeting, and OnReceive uses m_state to choose the reply handler,
 * which sends the next message or finishes. Failures go through Fail, which returns to Idle and
 * fires a result of 0. A listener may destroy the socket while a result fires, so no member may be
 * touched after Fail or FireResult. The target, the bind address and the listeners have to be set
 * before Start.
 */
#include "socks5_proxy_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

BOOL CSock5ProxySocket::Start(BYTE command) {
  // Stored first because FireResult picks the result list by the command, even when Connect fails
  // at once.
  m_command = command;
  m_state = ConnectingProxy;
  if (Connect(QString::fromUtf8(m_target.proxyHost), m_target.proxyPort)) return TRUE;
  // A connect still in progress counts as started; its outcome arrives in OnConnect.
  if (IsWouldBlock(NetLastError())) {
    Log(u"connecting please wait..."_s);
    return TRUE;
  }
  Fail();
  return FALSE;
}

void CSock5ProxySocket::Log(const QString& text) { logList.Fire(text); }

bool CSock5ProxySocket::SendAll(const QByteArray& bytes) {
  // Empty bytes mean that the codec refused a text as too long. A partial send is a failure too,
  // as the remainder is not kept for later.
  return !bytes.isEmpty() && Send(bytes.constData(), int(bytes.size())) == bytes.size();
}

void CSock5ProxySocket::Fail() {
  // FireResult needs the old state to choose the list for BIND, while listeners should already see
  // Idle.
  const int previous = m_state;
  m_state = Idle;
  FireResult(previous, 0);
}

void CSock5ProxySocket::FireResult(int previousState, int result) {
  switch (m_command) {
    case socks5::kCmdConnect:
      connectResult.Fire(result);
      break;
    // BIND is answered twice: once for the listening address, then for the incoming connection. A
    // failure after the first success therefore goes to bindSecondReply.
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
    Log(u"construct tcp connection to sock5 server fail!"_s);
    Fail();
    return;
  }
  if (!GetSockName(m_localAddress, m_localPort)) {
    Log(u"get local_ip:local_port fail!"_s);
    Fail();
    return;
  }
  Log(u"construct tcp connection to sock5 server success, send AuthMethodNego..."_s);
  // The user name alone decides the method; a password without a user name is not used.
  m_method = m_target.userName.isEmpty() ? socks5::kMethodNone : socks5::kMethodUserPassword;
  if (!SendAll(socks5::Greeting(m_method))) {
    Log(u"send AuthMethodNego fail!"_s);
    Fail();
    return;
  }
  Log(u"send AuthMethodNego success, waiting reply..."_s);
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
    Log(u"AuthMethodNego reply fail! nErrorCode!=0"_s);
    Fail();
    return;
  }
  BYTE reply[2] = {};
  // The proxy has to pick the one method offered, so its answer FF (none acceptable) fails here as
  // well.
  if (Receive(reply, 2) != 2 || reply[0] != socks5::kVersion || reply[1] != m_method) {
    Log(u"AuthMethodNego reply fail!"_s);
    Fail();
    return;
  }
  Log(u"AuthMethodNego reply success..."_s);
  // Without authentication SendRequest moves the state straight on to RequestSent, so the next
  // reply goes to OnRequestReply and not to the sub-negotiation handler.
  if (m_method == socks5::kMethodNone) {
    SendRequest();
  } else {
    SendSubNegotiation();
  }
}

void CSock5ProxySocket::SendSubNegotiation() {
  Log(u"send SubNego, ..."_s);
  if (!SendAll(socks5::SubNegotiation(m_target.userName, m_target.password))) Fail();
}

void CSock5ProxySocket::OnSubNegotiationReply(int error) {
  m_state = SubNegotiationHandled;
  if (error != 0) {
    Log(u"SubNegoReply fail! nErrorCode!=0"_s);
    Fail();
    return;
  }
  BYTE reply[2] = {};
  // The first byte (the sub-negotiation version) is not checked.
  if (Receive(reply, 2) != 2 || reply[1] != 0x00) {
    Fail();
    return;
  }
  SendRequest();
}

void CSock5ProxySocket::SendRequest() {
  m_state = RequestSent;
  const QByteArray request = socks5::Request(m_command, m_target.targetHost, m_bindAddress, WORD(m_target.targetPort));
  Log(u"send request cmd..."_s);
  if (!SendAll(request)) {
    Log(u"send request cmd fail!"_s);
    Fail();
    return;
  }
  Log(u"request cmd sended, wait reply..."_s);
}

void CSock5ProxySocket::OnRequestReply(int error) {
  // The second BIND reply arrives in Established. Keeping that state is what sends its result,
  // good or bad, to bindSecondReply.
  if (m_state != Established) m_state = RequestHandled;
  if (error != 0) {
    Log(u"RequestCmdReply fail! nErrorCode!=0"_s);
    Fail();
    return;
  }
  BYTE reply[socks5::kReplyLength] = {};
  // Reading at most ten bytes leaves anything that follows the reply, such as the target's first
  // data, in the socket for its next reader.
  const int received = Receive(reply, socks5::kReplyLength);
  if (received <= 0) {
    Log(u"request cmd reply fail. (buf_len==0) || (buf_len==SOCKET_ERROR)"_s);
    Fail();
    return;
  }
  Log(u"handle request cmd reply..."_s);
  socks5::BoundAddress address;
  const QString failure = socks5::ParseReply(reply, received, address);
  // Success is a null text, so the test is isNull; the parsed address reaches the members only
  // after it.
  if (!failure.isNull()) {
    Log(failure);
    Log(u"handle request cmd reply fail!"_s);
    Fail();
    return;
  }
  (m_command == socks5::kCmdUdpAssociate ? m_relay : m_bound) = address;
  Log(u"handle request cmd reply success!"_s);
  // Taken before the state changes: RequestHandled for a first reply, Established for the second
  // one of a BIND.
  const int previous = m_state;
  m_state = Established;
  FireResult(previous, 1);
}

void CSock5ProxySocket::OnSend(int error) {
  // During the negotiation write notices are swallowed; the owner hears of them once the
  // connection is its own to use.
  if (m_state == Established) sendList.Fire(error);
}

void CSock5ProxySocket::OnAccept(int) {}

// A close in Idle is ignored, so a negotiation that has already failed does not report a second
// result.
void CSock5ProxySocket::OnClose(int error) {
  if (m_state == Established) {
    closeList.Fire(error);
    return;
  }
  // A proxy that drops the connection during the negotiation fails it, so the owner hears
  // of the failure instead of waiting for nothing.
  if (m_state != Idle) {
    (void)AsyncSelect(0);
    // Comes last, after notices are switched off, because the listener may destroy the socket.
    Fail();
  }
}

}  // namespace netsock
