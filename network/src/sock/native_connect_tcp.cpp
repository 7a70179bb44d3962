/*
 * Opens a direct TCP connection and hands the finished stream to the sinks. Connect passes the
 * host to StartOnceResolved; ConnectNow then runs from the callback given there, or from
 * OnResolved once a lookup has put the address into m_param.host. OnSocketConnect completes the
 * attempt, and Notify tells the sinks of either a stream or an error text.
 */
#include "native_sockets.h"
#include "net_log.h"
#include "tcp_socket.h"

using namespace Qt::StringLiterals;

namespace netsock {

CNativeConnectTcp::CNativeConnectTcp(CIMSocketRegistry& registry)
    : m_registry(registry),
      m_resolveSink(
          ResolveSinkAdapter::Make([this](LONG result, const QString& address) { OnResolved(result, address); })) {}

CNativeConnectTcp::~CNativeConnectTcp() {
  if (m_socket) {
    m_socket->RemoveListener(CIMAsyncSocket::ConnectList, this);
    m_socket->Close();
  }
  // The adapter's callback captures this object, so it is cut off before the members go.
  m_resolveSink->Detach();
}

BOOL CNativeConnectTcp::Connect(const tagConnectParam& param) {
  m_param = param;
  NetLog(u"NativeDNS", 2, u"需要解析的域名:"_s + m_param.host + u"\n"_s);
  return StartOnceResolved(m_param.host, m_param.port, m_resolveSink.get(), m_cookie, false,
                           [this] { return ConnectNow(); });
}

void CNativeConnectTcp::Close() {
  if (m_socket) m_socket->Close();
}

BOOL CNativeConnectTcp::ConnectNow() {
  m_socket = std::make_unique<CIMAsyncSocket>(m_registry);
  m_socket->AddListener(CIMAsyncSocket::ConnectList, this, m_alive.Weak(), [this](int e) { OnSocketConnect(e); });
  if (!m_socket->Create(0, port::SocketKind::kStream, FD_ALL_EVENTS)) return FALSE;
  NetLog(u"NativeDNS", 2, u"域名解析成功 IP = %1 \n"_s.arg(m_param.host));
  // "Would block" means the connection is under way; its result comes through OnSocketConnect.
  if (m_socket->Connect(m_param.host, m_param.port) || IsWouldBlock(NetLastError())) return TRUE;
  return FALSE;
}

void CNativeConnectTcp::OnResolved(LONG result, const QString& address) {
  // The lookup is over, so its cookie no longer names anything.
  m_cookie = 0;
  if (result == 0 && !address.isEmpty()) {
    m_param.host = address;
    if (ConnectNow()) return;
    // Connect has already answered its caller: only the sinks can hear of this failure.
    const int error = NetLastError();
    const QString text = WithErrorMessage(u"Error: Connect(), error code is %1"_s.arg(error), error);
    NetLog(u"Network", 2, text);
    Notify(TextArg(text), nullptr);
    return;
  }
  NetLog(u"CNativeConnectTcp", 2,
         u"DNS Failed --> IP[%1] Port[%2] "_s.arg(m_param.host, QString::number(m_param.port)));
  Notify(u"DNS", nullptr);
}

void CNativeConnectTcp::OnSocketConnect(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: OnConnect(), error code is %1"_s.arg(error), error);
    NetLog(u"Network", 2, text);
    Notify(TextArg(text), nullptr);
    return;
  }
  // The listener captures this connector and must not travel along with the socket. Once the
  // socket is moved out, m_socket is empty, and Close and the destructor leave the delivered
  // connection alone.
  m_socket->RemoveListener(CIMAsyncSocket::ConnectList, this);
  DeliverStream(std::move(m_socket), m_param, [this](VTCPSocket* stream) { Notify(nullptr, stream); });
}

void CNativeConnectTcp::Notify(LPCWSTR error, VTCPSocket* stream) {
  // A sink may release the connector; it stays until the walk is over.
  AddRef();
  m_sinks.Notify([&](VConnectTCPSink* sink) { sink->OnConnect(error, stream); });
  Release();
}

}  // namespace netsock
