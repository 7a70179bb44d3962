#include "async_socket.h"

#include <type_traits>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "port/messages.h"
#include "port/resolve_host.h"
#include "recv_thread.h"
#include "socket_registry.h"

namespace netsock {

namespace errors = port::socket_error;

namespace {
thread_local int t_lastError = 0;
// Write notices handed on one after the other in one loop pass.
constexpr int kWriteNoticesInARow = 8;
}  // namespace

int NetLastError() { return t_lastError; }
void SetNetLastError(int error) { t_lastError = error; }
void TranslateSockOpt(int& level, int& option) {
  if (level == ZV_SOL_SOCKET) {
    const port::SystemOptionName sendBuffer = port::SystemNameOf(port::SocketOption::kSendBuffer);
    const port::SystemOptionName receiveBuffer = port::SystemNameOf(port::SocketOption::kReceiveBuffer);
    level = sendBuffer.level;
    if (option == ZV_SO_SNDBUF) option = sendBuffer.name;
    if (option == ZV_SO_RCVBUF) option = receiveBuffer.name;
  }
}

bool MakeEndpoint(const QString& host, UINT port, port::Ipv4Endpoint& out, bool nullIsBroadcast) {
  out = {port::Ipv4Endpoint::kAnyAddress, static_cast<std::uint16_t>(port)};
  if (host.isNull()) {
    if (!nullIsBroadcast) return false;
    out.address = port::Ipv4Endpoint::kBroadcastAddress;
    return true;
  }
  if (const auto dotted = port::ParseIpv4(host)) {
    out.address = *dotted;
    return true;
  }
  const QByteArray text = host.toUtf8();
  if (text.isEmpty()) return false;
  const port::ResolvedHost resolved = port::ResolveHost(text.constData(), nullptr, port::AddressQuestion::kIpv4Only);
  if (resolved.status != port::ResolvedHost::Status::kFound) return false;
  out.address = resolved.endpoint.address;
  return true;
}

CIMAsyncSocket::CIMAsyncSocket(CIMSocketRegistry& registry) : m_registry(registry) {}

CIMAsyncSocket::~CIMAsyncSocket() {
  CIMAsyncSocket::Close();
  m_registry.DropAcceptPlaceholder(this);
}

void CIMAsyncSocket::OnReceiveFromThread(int error) {
  if (IsAttachedToRecvThread()) FireList(ReceiveList, error);
}
void CIMAsyncSocket::OnReceive(int error) {
  if (!IsAttachedToRecvThread()) FireList(ReceiveList, error);
}
void CIMAsyncSocket::OnSend(int error) { FireList(SendList, error); }
void CIMAsyncSocket::OnOutOfBand(int error) { FireList(OutOfBandList, error); }
void CIMAsyncSocket::OnAccept(int error) { FireList(AcceptList, error); }
void CIMAsyncSocket::OnConnect(int error) { FireList(ConnectList, error); }
void CIMAsyncSocket::OnClose(int error) {
  (void)AsyncSelect(0);
  Close();
  FireList(CloseList, error);
}

BOOL CIMAsyncSocket::PendingBytes(int& count) {
  if (m_knownPending >= 0) {
    count = m_knownPending;
    return TRUE;
  }
  if (const int error = m_socket.PendingBytes(count)) {
    SetNetLastError(error);
    return FALSE;
  }
  return TRUE;
}

bool CIMAsyncSocket::HasDatagramWaiting() {
  char byte = 0;
  return m_socket.Receive(&byte, 1, port::ReceiveMode::kPeek).error == 0;
}

BOOL CIMAsyncSocket::Accept(CIMAsyncSocket& socket) {
  m_registry.RegisterSocket(CIMSocketRegistry::kAcceptPlaceholder, &socket, false);
  int error = 0;
  // The handle travels as a number until the accepting socket adopts it.
  const int handle = m_socket.Accept(error).Release();
  RearmRead();
  if (handle < 0) {
    m_registry.DropAcceptPlaceholder(&socket);
    SetNetLastError(error);
    return FALSE;
  }
  socket.m_kind = port::SocketKind::kStream;
  m_registry.SettleAcceptPlaceholder(&socket, handle);
  socket.AdoptAcceptedHandle(handle);
  // An accepted socket inherits the listening socket's event selection.
  (void)socket.AsyncSelect(m_events);
  return TRUE;
}

void CIMAsyncSocket::AdoptAcceptedHandle(int handle) {
  if (m_socket.Handle() != handle) m_socket = port::Socket(handle);
  m_kind = port::SocketKind::kStream;
}

int CIMAsyncSocket::Receive(void* buffer, int size, port::ReceiveMode mode) {
  m_knownPending = -1;
  const port::IoResult received = m_socket.Receive(buffer, std::size_t(size), mode);
  RearmRead();
  if (received.error != 0) {
    SetNetLastError(received.error);
    return -1;
  }
  return int(received.bytes);
}

int CIMAsyncSocket::Send(const void* data, int length) {
  const port::IoResult sent = m_socket.Send(data, std::size_t(length));
  m_lastSendWhole = sent.error == 0 && sent.bytes == std::size_t(length);
  if (sent.error != 0) {
    if (IsWouldBlock(sent.error)) {
      m_writeArmed = true;
      UpdateNotifiers();
    }
    SetNetLastError(sent.error);
    return -1;
  }
  return int(sent.bytes);
}

void CIMAsyncSocket::Close() {
  m_knownPending = -1;
  if (!m_socket.IsOpen()) return;
  const int handle = m_socket.Handle();
  if (m_recvToken.exchange(nullptr)) m_registry.RecvThread().DelSocket(handle, this);
  DropNotifiers();
  m_socket.Close();
  m_listening = false;
  m_connecting = false;
  m_registry.UnregisterSocket(handle, this);
}

BOOL CIMAsyncSocket::Connect(const port::Ipv4Endpoint& peer) {
  const int error = m_socket.Connect(peer);
  if (error == 0 || error == errors::kInProgress) {
    // Both outcomes end in a connect notice, as the asynchronous model reports them.
    m_connecting = true;
    UpdateNotifiers();
  }
  if (error == 0) return TRUE;
  SetNetLastError(error == errors::kInProgress ? errors::kWouldBlock : error);
  return FALSE;
}

int CIMAsyncSocket::ReceiveFrom(void* buffer, int size, port::Ipv4Endpoint& from) {
  m_knownPending = -1;
  // A datagram longer than the buffer counts as a failure.
  const port::IoResult received = m_socket.ReceiveFrom(buffer, std::size_t(size), from);
  RearmRead();
  if (received.error != 0) {
    SetNetLastError(received.error);
    return -1;
  }
  return int(received.bytes);
}

int CIMAsyncSocket::SendTo(const void* data, int length, const port::Ipv4Endpoint& to) {
  const port::IoResult sent = m_socket.SendTo(data, std::size_t(length), to);
  if (sent.error != 0) {
    SetNetLastError(sent.error);
    return -1;
  }
  return int(sent.bytes);
}

BOOL CIMAsyncSocket::Create(UINT port, port::SocketKind kind, long events, const QString& localAddress) {
  CIMAsyncSocket::Close();
  int error = 0;
  port::Socket socket = port::Socket::Open(kind, error);
  if (!socket.IsOpen()) {
    SetNetLastError(error);
    return FALSE;
  }
  if (kind == port::SocketKind::kStream) {
    // Listening ports come back at once after a restart instead of waiting out TIME_WAIT.
    (void)socket.SetOption(port::SocketOption::kReuseAddress, 1);
  }
  if (!m_registry.RegisterSocket(socket.Handle(), this, false)) {
    SetNetLastError(errors::kNoMemory);
    return FALSE;
  }
  m_socket = std::move(socket);
  m_kind = kind;
  m_readArmed = true;
  m_writeArmed = false;
  if (!AsyncSelect(events)) return FALSE;
  if (!Bind(port, localAddress)) {
    const int error = NetLastError();
    Close();
    SetNetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::Bind(UINT port, const QString& localAddress) {
  port::Ipv4Endpoint local{port::Ipv4Endpoint::kAnyAddress, static_cast<std::uint16_t>(port)};
  if (!localAddress.isNull()) {
    const auto dotted = port::ParseIpv4(localAddress);
    if (!dotted) {
      SetNetLastError(errors::kInvalidArgument);
      return FALSE;
    }
    local.address = *dotted;
  }
  if (const int error = m_socket.Bind(local)) {
    SetNetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::Connect(const QString& host, UINT port) {
  port::Ipv4Endpoint peer;
  if (host.isNull() || !MakeEndpoint(host, port, peer, false)) {
    SetNetLastError(errors::kInvalidArgument);
    return FALSE;
  }
  return Connect(peer);
}

int CIMAsyncSocket::SendTo(const void* data, int length, UINT port, const QString& host) {
  port::Ipv4Endpoint to;
  if (!MakeEndpoint(host, port, to, true)) {
    SetNetLastError(errors::kInvalidArgument);
    return -1;
  }
  if (to.address == port::Ipv4Endpoint::kBroadcastAddress) (void)m_socket.SetOption(port::SocketOption::kBroadcast, 1);
  return SendTo(data, length, to);
}

BOOL CIMAsyncSocket::Listen(int backlog) {
  if (const int error = m_socket.Listen(backlog)) {
    SetNetLastError(error);
    return FALSE;
  }
  m_listening = true;
  m_readArmed = true;
  UpdateNotifiers();
  return TRUE;
}

BOOL CIMAsyncSocket::SetSockOpt(int option, const void* value, int length, int level) {
  TranslateSockOpt(level, option);
  if (const int error = m_socket.SetOption(level, option, value, std::size_t(length))) {
    SetNetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::GetSockOpt(int option, void* value, int* length, int level) {
  TranslateSockOpt(level, option);
  std::size_t size = length ? std::size_t(*length) : 0;
  if (const int error = m_socket.GetOption(level, option, value, size)) {
    SetNetLastError(error);
    return FALSE;
  }
  if (length) *length = int(size);
  return TRUE;
}

BOOL CIMAsyncSocket::AsyncSelect(long events) {
  if (!m_socket.IsOpen() || !m_registry.Window()) {
    SetNetLastError(errors::kNotASocket);
    return FALSE;
  }
  m_events = events;
  // Selecting write asks for one write notice as soon as the socket can take data.
  m_writeArmed = (events & FD_WRITE) != 0;
  UpdateNotifiers();
  return TRUE;
}

BOOL CIMAsyncSocket::Attach(port::Socket socket, long events) {
  if (!socket.IsOpen()) {
    SetNetLastError(errors::kBadHandle);
    return FALSE;
  }
  CIMAsyncSocket::Close();
  const port::SocketKind kind = socket.Kind();
  const bool listening = socket.IsListening();
  if (!m_registry.RegisterSocket(socket.Handle(), this, false)) {
    SetNetLastError(errors::kNoMemory);
    return FALSE;
  }
  m_socket = std::move(socket);
  m_kind = kind;
  m_listening = listening;
  m_connecting = false;
  m_readArmed = true;
  return AsyncSelect(events);
}

port::Socket CIMAsyncSocket::Detach() {
  if (!m_socket.IsOpen() || !AsyncSelect(0)) return {};
  const int handle = m_socket.Handle();
  if (m_recvToken.exchange(nullptr)) m_registry.RecvThread().DelSocket(handle, this);
  DropNotifiers();
  port::Socket socket = std::move(m_socket);
  m_registry.UnregisterSocket(handle, this);
  return socket;
}

BOOL CIMAsyncSocket::GetPeerName(QString& address, UINT& port) {
  port::Ipv4Endpoint peer;
  if (const int error = m_socket.PeerEndpoint(peer)) {
    SetNetLastError(error);
    return FALSE;
  }
  address = port::Ipv4Text(peer.address);
  port = peer.port;
  return TRUE;
}

BOOL CIMAsyncSocket::GetSockName(QString& address, UINT& port) {
  port::Ipv4Endpoint local;
  if (const int error = m_socket.LocalEndpoint(local)) {
    SetNetLastError(error);
    return FALSE;
  }
  address = port::Ipv4Text(local.address);
  port = local.port;
  return TRUE;
}

BOOL CIMAsyncSocket::AttachToRecvThread(void* token, VRefObject* owner) {
  if (!owner) return FALSE;
  if (token == m_recvToken.load()) return TRUE;
  auto& thread = m_registry.RecvThread();
  if (token) {
    // The token is set first: the thread may read before AddSocket returns.
    m_recvToken = token;
    DropNotifiers();
    if (!thread.AddSocket(m_socket.Handle(), this)) {
      m_recvToken = nullptr;
      UpdateNotifiers();
      return FALSE;
    }
    owner->AddRef();
    m_registry.AddRecvThreadEntry(this, owner);
  } else {
    thread.DelSocket(m_socket.Handle(), this);
    m_recvToken = nullptr;
  }
  return AsyncSelect(FD_ALL_EVENTS);
}

void CIMAsyncSocket::AddListener(ListenerKind kind, const void* target, std::weak_ptr<void> alive,
                                 std::function<void(int)> fn) {
  m_lists[kind].Add(target, std::move(alive), std::move(fn));
}

void CIMAsyncSocket::RemoveListener(ListenerKind kind, const void* target) { m_lists[kind].Remove(target); }

void CIMAsyncSocket::RearmRead() {
  if (m_readArmed) return;
  m_readArmed = true;
  UpdateNotifiers();
}

void CIMAsyncSocket::UpdateNotifiers() {
  const bool usable = m_socket.IsOpen() && !IsAttachedToRecvThread();
  if (!usable) {
    DropNotifiers();
    return;
  }
  const bool wantRead = m_readArmed && !m_connecting && (m_events & (FD_READ | FD_ACCEPT | FD_CLOSE | FD_OOB));
  const bool writeArmed = !m_connecting && m_writeArmed && (m_events & FD_WRITE);
  // A stream whose last send took every byte can take more: its write notice comes with the
  // next loop pass, without watching the socket (switching a notifier wakes the loop each time).
  const bool writeSoon = writeArmed && m_lastSendWhole && IsStream();
  const bool wantWrite = (m_connecting && (m_events & FD_CONNECT)) || (writeArmed && !writeSoon);
  // Notifiers belong to a thread with an event loop; other threads leave them as they are.
  const bool ownerThread = QAbstractEventDispatcher::instance() != nullptr;
  auto apply = [&](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool want,
                   void (CIMAsyncSocket::*handler)()) {
    if (notifier && notifier->thread() != QThread::currentThread()) return;
    if (!want) {
      if (notifier) notifier->setEnabled(false);
      return;
    }
    if (!ownerThread) return;
    if (!notifier) {
      notifier = std::make_unique<QSocketNotifier>(m_socket.Handle(), type);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, handler] { Activate(handler); });
    }
    notifier->setEnabled(true);
  };
  apply(m_readNotifier, QSocketNotifier::Read, wantRead, &CIMAsyncSocket::OnReadReady);
  apply(m_writeNotifier, QSocketNotifier::Write, wantWrite, &CIMAsyncSocket::OnWriteReady);
  if (m_writeSoon && m_writeSoon->thread() != QThread::currentThread()) return;
  if (!writeSoon) {
    if (m_writeSoon) m_writeSoon->stop();
    return;
  }
  if (!ownerThread) return;
  if (!m_writeSoon) {
    m_writeSoon = std::make_unique<QTimer>();
    m_writeSoon->setSingleShot(true);
    QObject::connect(m_writeSoon.get(), &QTimer::timeout, [this] { Activate(&CIMAsyncSocket::OnWriteReady); });
  }
  if (!m_writeSoon->isActive()) m_writeSoon->start(0);
}

// Runs a readiness handler. It may destroy this socket: nothing of it is touched afterwards then.
void CIMAsyncSocket::Activate(void (CIMAsyncSocket::*handler)()) {
  const std::weak_ptr<void> alive = m_alive.Weak();
  ++m_activations;
  (this->*handler)();
  if (!alive.expired()) --m_activations;
}

void CIMAsyncSocket::DropNotifiers() {
  DisposeNotifier(m_readNotifier);
  DisposeNotifier(m_writeNotifier);
  DisposeNotifier(m_writeSoon);
}

// Deletes a notifier (or the timer) on its own thread; while a handler of this socket runs (it
// closed the socket), after it.
template <typename Source>
void CIMAsyncSocket::DisposeNotifier(std::unique_ptr<Source>& source) {
  if (!source) return;
  const bool ownThread = source->thread() == QThread::currentThread();
  if (ownThread && m_activations == 0) {
    source.reset();
    return;
  }
  if constexpr (std::is_same_v<Source, QTimer>) {
    if (ownThread) source->stop();
  } else {
    if (ownThread) source->setEnabled(false);
  }
  source.release()->deleteLater();
}

// The notifiers stay as they are while a notice handled at once runs, so that one re-armed
// by the handler (the usual case) is never switched off and on again; each switch wakes the
// loop. A notice that has to queue switches them first, so no readiness repeats meanwhile.
void CIMAsyncSocket::Notify(long event, int error) {
  const LPARAM notice = LPARAM(MAKELONG(WORD(event), WORD(error)));
  const int handle = m_socket.Handle();
  if (!m_registry.CanHandleNow()) {
    m_knownPending = -1;  // the count is old by the time the notice is handled
    UpdateNotifiers();
    (void)m_registry.Post(WM_SOCKET_NOTIFY, WPARAM(handle), notice);
    return;
  }
  const std::weak_ptr<void> alive = m_alive.Weak();
  m_registry.HandleNow(handle, notice);
  if (alive.expired()) return;
  m_knownPending = -1;
  UpdateNotifiers();
}

void CIMAsyncSocket::OnReadReady() {
  // One notice per readiness: Receive, ReceiveFrom and Accept arm the next one. A notifier
  // that fires again before that (its handler runs a nested loop first) only goes off.
  if (!m_readArmed) {
    UpdateNotifiers();
    return;
  }
  m_readArmed = false;
  if (m_listening) {
    if (m_events & FD_ACCEPT) return Notify(FD_ACCEPT, 0);
    return UpdateNotifiers();
  }
  if (!IsStream()) {
    if (m_events & FD_READ) return Notify(FD_READ, 0);
    return UpdateNotifiers();
  }
  // The count read here serves the notice's handlers too, which ask for it before reading.
  int waiting = 0;
  if (m_socket.PendingBytes(waiting) == 0 && waiting > 0) {
    if (!(m_events & FD_READ)) return UpdateNotifiers();
    m_knownPending = waiting;
    return Notify(FD_READ, 0);
  }
  // Nothing counted: the peer closed the stream, an error waits, or the readiness was spurious.
  char byte = 0;
  const port::IoResult peeked = m_socket.Receive(&byte, 1, port::ReceiveMode::kPeek);
  if (peeked.error == 0 && peeked.bytes > 0) {
    if (m_events & FD_READ) return Notify(FD_READ, 0);
  } else if (peeked.error == 0) {
    if (m_events & FD_CLOSE) return Notify(FD_CLOSE, 0);
  } else if (IsWouldBlock(peeked.error)) {
    return RearmRead();
  } else if (m_events & FD_CLOSE) {
    return Notify(FD_CLOSE, peeked.error);
  }
  UpdateNotifiers();
}

void CIMAsyncSocket::OnWriteReady() {
  if (m_connecting) {
    const int error = m_socket.TakePendingError().value_or(0);
    m_connecting = false;
    if (error != 0) {
      m_readArmed = false;  // a failed connect produces no read or close notices
      m_writeArmed = false;
    }
    return Notify(FD_CONNECT, error);
  }
  if (!m_writeArmed || !(m_events & FD_WRITE)) {
    m_writeArmed = false;
    return UpdateNotifiers();
  }
  // A handler that sent again, every byte taken, selected the next write notice: it follows at
  // once, as a message queue hands on the next message, a few in a row before the loop's other
  // work (a bulk sender writes a packet a notice).
  const std::weak_ptr<void> alive = m_alive.Weak();
  for (int notices = 1;; ++notices) {
    m_writeArmed = false;
    Notify(FD_WRITE, 0);
    if (alive.expired() || notices == kWriteNoticesInARow || !m_writeArmed || !m_lastSendWhole || !IsStream() ||
        !(m_events & FD_WRITE) || !m_registry.CanHandleNow())
      return;
  }
}

}  // namespace netsock
