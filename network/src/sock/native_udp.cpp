/*
 * Sends and receives datagrams without a proxy. Open has the host resolved first, and bind then
 * claims a port, sizes the buffers and reports the local address to the sinks. Received data,
 * errors and closing arrive as socket notices and go on to the sinks through the base class's
 * Notify methods. bind may run inside Open or later from OnResolved, so its outcome is reported to
 * the sinks in both cases.
 */
#include "native_sockets.h"
#include "net_log.h"
#include "network/net_helper.h"

using namespace Qt::StringLiterals;

namespace netsock {

void SetUdpBuffers(CIMAsyncSocket& socket) {
  const int large = 81920;
  const int small = 49152;
  // When both receive sizes are refused, the send buffer is left alone as well.
  if (!socket.SetSockOpt(ZV_SO_RCVBUF, &large, sizeof large) && !socket.SetSockOpt(ZV_SO_RCVBUF, &small, sizeof small))
    return;
  if (!socket.SetSockOpt(ZV_SO_SNDBUF, &large, sizeof large))
    (void)socket.SetSockOpt(ZV_SO_SNDBUF, &small, sizeof small);
}

CNativeUDP::CNativeUDP(CIMSocketRegistry& registry)
    : m_socket(std::make_unique<CIMAsyncSocket>(registry)),
      m_resolveSink(
          ResolveSinkAdapter::Make([this](LONG result, const QString& address) { OnResolved(result, address); })) {
  const auto alive = m_alive.Weak();
  m_socket->AddListener(CIMAsyncSocket::ReceiveList, this, alive, [this](int e) { OnReceive(e); });
  m_socket->AddListener(CIMAsyncSocket::CloseList, this, alive, [this](int e) { OnClose(e); });
}

CNativeUDP::~CNativeUDP() {
  // A lookup still running would report to a sink whose target is going away, so it is cancelled
  // before the sink is detached.
  if (m_cookie != 0)
    if (const auto resolver = GetHostResolver()) resolver->CancelResolve(m_resolveSink.get(), m_cookie);
  m_resolveSink->Detach();
  m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
  m_socket->RemoveListener(CIMAsyncSocket::CloseList, this);
  m_sinks.Clear();
  m_socket->Close();
  m_socket.reset();
}

BOOL CNativeUDP::Open(const tagUDPOpenParam& param) {
  if (m_open) return FALSE;
  m_param = param;
  return StartOnceResolved(m_param.host, m_param.port, m_resolveSink.get(), m_cookie, true, [this] { return bind(); });
}

BOOL CNativeUDP::bind() {
  UINT port = 0;
  // The range counts only when both ends are set and in order. With 5000 to 5002 and 5000 taken,
  // the loop tries 5001 next and stops at the first port that works.
  if (m_param.firstPort != 0 && m_param.lastPort != 0 && m_param.lastPort >= m_param.firstPort) {
    for (UINT p = m_param.firstPort; p <= m_param.lastPort && port == 0; ++p)
      if (m_socket->Create(p, port::SocketKind::kDatagram, FD_ALL_EVENTS)) port = p;
  }
  const QString failure = u"Error: can not random bind udp port"_s;
  // Without a usable range, or with every port in it taken, port 0 lets the system pick one.
  if (port == 0 && !m_socket->Create(0, port::SocketKind::kDatagram, FD_ALL_EVENTS)) {
    NetLog(u"CNativeUDP", 2, failure);
    NotifyOpenAt(TextArg(failure), {}, 0);
    return FALSE;
  }
  SetUdpBuffers(*m_socket);
  const QString local = UtilNetWorkHelper::GetLocalIP(nullptr, 0);
  // The system chose the port, so its number has to be read from the socket.
  if (port == 0) {
    QString ignored;
    if (!m_socket->GetSockName(ignored, port)) {
      NetLog(u"CNativeUDP", 2, failure);
      NotifyOpenAt(TextArg(failure), {}, 0);
      return FALSE;
    }
  }
  // Set before the sinks are told, so a sink that calls Open again from its callback is turned
  // away.
  m_open = true;
  NotifyOpenAt(nullptr, local, port);
  return TRUE;
}

void CNativeUDP::OnResolved(LONG result, const QString& address) {
  // Cleared first so that the destructor won't try to cancel a lookup that has already finished.
  m_cookie = 0;
  if (result == 0 && !address.isEmpty()) {
    m_param.host = address;
    (void)bind();
    return;
  }
  NetLog(u"CNativeUDP", 2, u"DNS Failed --> IP[%1] Port[%2] "_s.arg(m_param.host, QString::number(m_param.port)));
  NotifyOpenAt(u"DNS", m_param.host, m_param.port);
}

int CNativeUDP::SendTo(const QString& host, UINT port, int length, const BYTE* data) {
  if (!data || length < 0) return -1;
  return m_socket->SendTo(data, length, port, host);
}

void CNativeUDP::Close() { m_socket->Close(); }

int CNativeUDP::GetSockOpt(int option, int* value) { return ReadIntOption(*m_socket, option, value); }

BOOL CNativeUDP::SetSockOpt(int option, const void* value, int length) {
  return m_socket->SetSockOpt(option, value, length, ZV_SOL_SOCKET);
}

BOOL CNativeUDP::GetPeerName(QString& address, UINT& port) { return m_socket->GetPeerName(address, port); }

BOOL CNativeUDP::GetSockName(QByteArray& address, UINT& port) { return ReadLocalAddress(*m_socket, address, port); }

BOOL CNativeUDP::AttachToRecvThread(void* token) { return m_socket->AttachToRecvThread(token, this); }

void CNativeUDP::NotifyOpenAt(LPCWSTR error, const QString& address, UINT port) {
  // The failure paths in bind pass a null string; it is swapped for an empty one so that the sinks
  // get an empty address.
  NotifyOpen(error, TextArg(address.isNull() ? u""_s : address), port);
}

void CNativeUDP::OnReceive(int error) {
  // A sink may release this object while handling the data; the extra reference keeps it until the
  // method ends.
  AddRef();
  if (error != 0) {
    NotifyRecvError(WithErrorMessage(u"Error: CNativeUDP::OnRecv() errcode is %1"_s.arg(error), error));
  } else {
    BYTE buffer[kReceiveBuffer];
    port::Ipv4Endpoint from;
    const int received = m_socket->ReceiveFrom(buffer, kReceiveBuffer, from);
    // Only negative values are errors. Zero is a valid empty datagram and is delivered with length
    // 0.
    if (received < 0) {
      const int code = NetLastError();
      // "Would block" means there was nothing to read after all, so the sinks aren't troubled with
      // it.
      if (!IsWouldBlock(code))
        NotifyRecvError(WithErrorMessage(u"Error: CNativeUDP::ReceiveFrom() errcode is %1"_s.arg(code), code));
    } else {
      const QString source = port::Ipv4Text(from.address);
      // The buffer lives on this method's stack, so a sink has to copy whatever it wants to keep.
      NotifyRecv(nullptr, TextArg(source), from.port, received, buffer);
    }
  }
  Release();
}

void CNativeUDP::OnClose(int error) {
  // A close without an error passes on a null text, which sets it apart from a failure.
  const QString text =
      error ? WithErrorMessage(u"Error: CNativeUDP::OnClose() errcode is %1"_s.arg(error), error) : QString();
  NotifyClosed(text);
}

}  // namespace netsock
