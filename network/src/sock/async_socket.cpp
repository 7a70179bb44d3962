#include "async_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include "port/messages.h"
#include "recv_thread.h"
#include "socket_registry.h"

namespace netsock {

namespace {
thread_local int t_lastError = 0;

// Deletes a notifier on its own thread.
void disposeNotifier(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  if (notifier->thread() == QThread::currentThread()) {
    notifier.reset();
  } else {
    notifier.release()->deleteLater();
  }
}
}  // namespace

int NetLastError() { return t_lastError; }
void SetNetLastError(int error) { t_lastError = error; }
bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

void TranslateSockOpt(int& level, int& option) {
  if (level == ZV_SOL_SOCKET) {
    level = SOL_SOCKET;
    if (option == ZV_SO_SNDBUF) option = SO_SNDBUF;
    if (option == ZV_SO_RCVBUF) option = SO_RCVBUF;
  }
}

bool MakeAddress(const QString& host, UINT port, sockaddr_in& out, bool nullIsBroadcast) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<uint16_t>(port));
  if (host.isNull()) {
    if (!nullIsBroadcast) return false;
    out.sin_addr.s_addr = INADDR_BROADCAST;
    return true;
  }
  const QByteArray text = host.toUtf8();
  if (inet_pton(AF_INET, text.constData(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (text.isEmpty() || getaddrinfo(text.constData(), nullptr, &hints, &result) != 0 || !result) return false;
  out.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
  freeaddrinfo(result);
  return true;
}

QString AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return QString::fromLatin1(text);
}

CIMAsyncSocket::CIMAsyncSocket() = default;

CIMAsyncSocket::~CIMAsyncSocket() {
  CIMAsyncSocket::Close();
  CIMSocketRegistry::Instance().DropAcceptPlaceholder(this);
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

BOOL CIMAsyncSocket::IOCtl(unsigned long command, int* argument) {
  if (::ioctl(m_handle, command, argument) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::Accept(CIMAsyncSocket& socket, sockaddr* address, socklen_t* length) {
  auto& registry = CIMSocketRegistry::Instance();
  registry.RegisterSocket(CIMSocketRegistry::kAcceptPlaceholder, &socket, false);
  const int handle = ::accept4(m_handle, address, length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  const int error = errno;
  RearmRead();
  if (handle < 0) {
    registry.DropAcceptPlaceholder(&socket);
    SetNetLastError(error);
    return FALSE;
  }
  socket.m_type = SOCK_STREAM;
  registry.SettleAcceptPlaceholder(&socket, handle);
  if (socket.m_handle != handle) socket.AdoptAcceptedHandle(handle);
  // An accepted socket inherits the listening socket's event selection.
  (void)socket.AsyncSelect(m_events);
  return TRUE;
}

void CIMAsyncSocket::AdoptAcceptedHandle(int handle) {
  m_handle = handle;
  m_type = SOCK_STREAM;
}

int CIMAsyncSocket::Receive(void* buffer, int size, int flags) {
  const ssize_t n = ::recv(m_handle, buffer, size_t(size), flags);
  const int error = errno;
  RearmRead();
  if (n < 0) {
    SetNetLastError(error);
    return -1;
  }
  return int(n);
}

int CIMAsyncSocket::Send(const void* data, int length, int flags) {
  const ssize_t n = ::send(m_handle, data, size_t(length), flags | MSG_NOSIGNAL);
  if (n < 0) {
    const int error = errno;
    if (IsWouldBlock(error)) {
      m_writeArmed = true;
      updateNotifiers();
    }
    SetNetLastError(error);
    return -1;
  }
  return int(n);
}

void CIMAsyncSocket::Close() {
  if (m_handle == INVALID_SOCKET) return;
  const int handle = m_handle;
  if (m_recvToken.exchange(nullptr)) CNetSocketRecvThread::Instance().DelSocket(handle, this);
  dropNotifiers();
  ::close(handle);
  m_handle = INVALID_SOCKET;
  m_listening = false;
  m_connecting = false;
  CIMSocketRegistry::Instance().UnregisterSocket(handle, this);
}

BOOL CIMAsyncSocket::Connect(const sockaddr* address, socklen_t length) {
  const int result = ::connect(m_handle, address, length);
  const int error = errno;
  if (result == 0 || error == EINPROGRESS) {
    // Both outcomes end in a connect notice, as the asynchronous model reports them.
    m_connecting = true;
    updateNotifiers();
  }
  if (result == 0) return TRUE;
  SetNetLastError(error == EINPROGRESS ? EWOULDBLOCK : error);
  return FALSE;
}

int CIMAsyncSocket::ReceiveFrom(void* buffer, int size, sockaddr* address, socklen_t* length, int flags) {
  // MSG_TRUNC reports a datagram longer than the buffer, which counts as a failure.
  const ssize_t n = ::recvfrom(m_handle, buffer, size_t(size), flags | MSG_TRUNC, address, length);
  const int error = errno;
  RearmRead();
  if (n < 0) {
    SetNetLastError(error);
    return -1;
  }
  if (n > size) {
    SetNetLastError(EMSGSIZE);
    return -1;
  }
  return int(n);
}

int CIMAsyncSocket::SendTo(const void* data, int length, const sockaddr* address, socklen_t addressLength, int flags) {
  const ssize_t n = ::sendto(m_handle, data, size_t(length), flags | MSG_NOSIGNAL, address, addressLength);
  if (n < 0) {
    SetNetLastError(errno);
    return -1;
  }
  return int(n);
}

BOOL CIMAsyncSocket::Create(UINT port, int type, long events, const QString& localAddress) {
  const int handle = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (handle < 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  if (type == SOCK_STREAM) {
    // Listening ports come back at once after a restart instead of waiting out TIME_WAIT.
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (!CIMSocketRegistry::Instance().RegisterSocket(handle, this, false)) {
    ::close(handle);
    SetNetLastError(ENOMEM);
    return FALSE;
  }
  m_handle = handle;
  m_type = type;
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
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!localAddress.isNull() && inet_pton(AF_INET, localAddress.toUtf8().constData(), &address.sin_addr) != 1) {
    SetNetLastError(EINVAL);
    return FALSE;
  }
  if (::bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::Connect(const QString& host, UINT port) {
  sockaddr_in address{};
  if (host.isNull() || !MakeAddress(host, port, address, false)) {
    SetNetLastError(EINVAL);
    return FALSE;
  }
  return Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int CIMAsyncSocket::SendTo(const void* data, int length, UINT port, const QString& host, int flags) {
  sockaddr_in address{};
  if (!MakeAddress(host, port, address, true)) {
    SetNetLastError(EINVAL);
    return -1;
  }
  if (address.sin_addr.s_addr == INADDR_BROADCAST) {
    const int on = 1;
    ::setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  return SendTo(data, length, reinterpret_cast<const sockaddr*>(&address), sizeof address, flags);
}

BOOL CIMAsyncSocket::Listen(int backlog) {
  if (::listen(m_handle, backlog) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  m_listening = true;
  m_readArmed = true;
  updateNotifiers();
  return TRUE;
}

BOOL CIMAsyncSocket::SetSockOpt(int option, const void* value, int length, int level) {
  TranslateSockOpt(level, option);
  if (::setsockopt(m_handle, level, option, value, socklen_t(length)) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CIMAsyncSocket::GetSockOpt(int option, void* value, int* length, int level) {
  TranslateSockOpt(level, option);
  socklen_t size = length ? socklen_t(*length) : 0;
  if (::getsockopt(m_handle, level, option, value, &size) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  if (length) *length = int(size);
  return TRUE;
}

BOOL CIMAsyncSocket::AsyncSelect(long events) {
  if (m_handle == INVALID_SOCKET || !CIMSocketRegistry::Instance().Window()) {
    SetNetLastError(ENOTSOCK);
    return FALSE;
  }
  m_events = events;
  // Selecting write asks for one write notice as soon as the socket can take data.
  m_writeArmed = (events & FD_WRITE) != 0;
  updateNotifiers();
  return TRUE;
}

BOOL CIMAsyncSocket::Attach(int handle, long events) {
  if (handle < 0) {
    SetNetLastError(EBADF);
    return FALSE;
  }
  int type = SOCK_STREAM;
  int listening = 0;
  socklen_t size = sizeof type;
  ::getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &size);
  size = sizeof listening;
  ::getsockopt(handle, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size);
  if (!CIMSocketRegistry::Instance().RegisterSocket(handle, this, false)) {
    SetNetLastError(ENOMEM);
    return FALSE;
  }
  m_handle = handle;
  m_type = type;
  m_listening = listening != 0;
  m_connecting = false;
  m_readArmed = true;
  return AsyncSelect(events);
}

int CIMAsyncSocket::Detach() {
  if (m_handle == INVALID_SOCKET || !AsyncSelect(0)) return INVALID_SOCKET;
  const int handle = m_handle;
  if (m_recvToken.exchange(nullptr)) CNetSocketRecvThread::Instance().DelSocket(handle, this);
  dropNotifiers();
  m_handle = INVALID_SOCKET;
  CIMSocketRegistry::Instance().UnregisterSocket(handle, this);
  return handle;
}

BOOL CIMAsyncSocket::GetPeerName(QString& address, UINT& port) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  address = AddressText(peer);
  port = ntohs(peer.sin_port);
  return TRUE;
}

BOOL CIMAsyncSocket::GetSockName(QString& address, UINT& port) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    SetNetLastError(errno);
    return FALSE;
  }
  address = AddressText(local);
  port = ntohs(local.sin_port);
  return TRUE;
}

BOOL CIMAsyncSocket::AttachToRecvThread(void* token, VRefObject* owner) {
  if (!owner) return FALSE;
  if (token == m_recvToken.load()) return TRUE;
  auto& thread = CNetSocketRecvThread::Instance();
  if (token) {
    // The token is set first: the thread may read before AddSocket returns.
    m_recvToken = token;
    dropNotifiers();
    if (!thread.AddSocket(m_handle, this)) {
      m_recvToken = nullptr;
      updateNotifiers();
      return FALSE;
    }
    owner->AddRef();
    CIMSocketRegistry::Instance().AddRecvThreadEntry(this, owner);
  } else {
    thread.DelSocket(m_handle, this);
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
  updateNotifiers();
}

void CIMAsyncSocket::updateNotifiers() {
  const bool usable = m_handle != INVALID_SOCKET && !IsAttachedToRecvThread();
  if (!usable) {
    dropNotifiers();
    return;
  }
  const bool wantRead = m_readArmed && !m_connecting && (m_events & (FD_READ | FD_ACCEPT | FD_CLOSE | FD_OOB));
  const bool wantWrite =
      (m_connecting && (m_events & FD_CONNECT)) || (!m_connecting && m_writeArmed && (m_events & FD_WRITE));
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
      notifier = std::make_unique<QSocketNotifier>(m_handle, type);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, handler] { (this->*handler)(); });
    }
    notifier->setEnabled(true);
  };
  apply(m_readNotifier, QSocketNotifier::Read, wantRead, &CIMAsyncSocket::onReadReady);
  apply(m_writeNotifier, QSocketNotifier::Write, wantWrite, &CIMAsyncSocket::onWriteReady);
}

void CIMAsyncSocket::dropNotifiers() {
  disposeNotifier(m_readNotifier);
  disposeNotifier(m_writeNotifier);
}

void CIMAsyncSocket::postNotice(long event, int error) {
  PostMessage(CIMSocketRegistry::Instance().Window(), WM_SOCKET_NOTIFY, WPARAM(m_handle),
              LPARAM(MAKELONG(WORD(event), WORD(error))));
}

void CIMAsyncSocket::onReadReady() {
  // One notice per readiness: Receive, ReceiveFrom and Accept arm the next one.
  m_readArmed = false;
  updateNotifiers();
  if (m_listening) {
    if (m_events & FD_ACCEPT) postNotice(FD_ACCEPT, 0);
    return;
  }
  if (m_type != SOCK_STREAM) {
    if (m_events & FD_READ) postNotice(FD_READ, 0);
    return;
  }
  char byte = 0;
  const ssize_t n = ::recv(m_handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  const int error = errno;
  if (n > 0) {
    if (m_events & FD_READ) postNotice(FD_READ, 0);
  } else if (n == 0) {
    if (m_events & FD_CLOSE) postNotice(FD_CLOSE, 0);
  } else if (IsWouldBlock(error)) {
    RearmRead();
  } else if (m_events & FD_CLOSE) {
    postNotice(FD_CLOSE, error);
  }
}

void CIMAsyncSocket::onWriteReady() {
  if (m_connecting) {
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size);
    m_connecting = false;
    if (error != 0) {
      m_readArmed = false;  // a failed connect produces no read or close notices
      m_writeArmed = false;
    }
    updateNotifiers();
    postNotice(FD_CONNECT, error);
    return;
  }
  m_writeArmed = false;
  updateNotifiers();
  if (m_events & FD_WRITE) postNotice(FD_WRITE, 0);
}

}  // namespace netsock
