/*
 * Turns socket events into sink calls for a connected stream, as raw bytes or as whole
 * length-prefixed packets. The constructor hooks the receive, send and close events of the owned
 * socket, and the handlers report through NotifySinks. In the packet form, incoming bytes pass
 * through the framer into a queue that DeliverReceived empties, while an outgoing packet may leave
 * a tail that a later send event or Send flushes. Separate locks guard the sinks, the pending
 * packet and the receive state, and none of them is held while a sink runs.
 */
#include "tcp_socket.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "net_log.h"

using namespace Qt::StringLiterals;

namespace netsock {

CTCPSocket::CTCPSocket(std::unique_ptr<CIMAsyncSocket> socket) : m_socket(std::move(socket)) {
  const auto alive = m_alive.Weak();
  m_socket->AddListener(CIMAsyncSocket::ReceiveList, this, alive, [this](int e) { OnReceive(e); });
  m_socket->AddListener(CIMAsyncSocket::SendList, this, alive, [this](int e) { OnSend(e); });
  m_socket->AddListener(CIMAsyncSocket::CloseList, this, alive, [this](int e) { OnSocketClose(e); });
}

// The listeners come off before Close, so closing cannot call back into an object being destroyed.
CTCPSocket::~CTCPSocket() {
  if (m_socket) {
    m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
    m_socket->RemoveListener(CIMAsyncSocket::SendList, this);
    m_socket->RemoveListener(CIMAsyncSocket::CloseList, this);
    m_socket->Close();
    m_socket.reset();
  }
  std::lock_guard lock(m_sinkLock);
  m_sinks.clear();
}

// Would-block also returns a negative value but is not logged, as it is normal on a non-blocking
// socket; the caller can retry after OnSend.
int CTCPSocket::Send(const BYTE* data, int length) {
  if (!m_socket) return -1;
  const int sent = m_socket->Send(data, length);
  if (sent < 0 && !IsWouldBlock(NetLastError()))
    NetLog(u"ROOMLog", 2, u"CTCPSocket::Send发送失败（code=%1）\r\n"_s.arg(NetLastError()));
  return sent;
}

// Events are switched off before the handle is closed. m_socket itself stays allocated, so
// handlers still on the stack can go on using it.
void CTCPSocket::Close() {
  if (!m_socket || m_socket->Handle() == INVALID_SOCKET) return;
  (void)m_socket->AsyncSelect(0);
  m_socket->Close();
}

BOOL CTCPSocket::IsValid() { return m_socket && m_socket->Handle() != INVALID_SOCKET; }

BOOL CTCPSocket::SetSockOpt(int option, const void* value, int length, int level) {
  return m_socket && m_socket->SetSockOpt(option, value, length, level);
}

BOOL CTCPSocket::GetSockOpt(int option, void* value, int* length, int level) {
  return m_socket && m_socket->GetSockOpt(option, value, length, level);
}

// The raw handle now belongs to the caller, who has to close it.
BOOL CTCPSocket::Detach(int* handle) {
  if (!m_socket || !handle) return FALSE;
  *handle = m_socket->Detach().Release();
  return *handle != INVALID_SOCKET;
}

BOOL CTCPSocket::AsyncSelect(long events) { return m_socket && m_socket->AsyncSelect(events); }

BOOL CTCPSocket::GetPeerName(QString& address, UINT& port) { return m_socket && m_socket->GetPeerName(address, port); }

BOOL CTCPSocket::GetSockName(QByteArray& address, UINT& port) {
  QString text;
  if (!m_socket || !m_socket->GetSockName(text, port)) return FALSE;
  address = text.toLatin1();
  return TRUE;
}

void CTCPSocket::AddSink(VTCPSocketSink* sink) {
  if (!sink) return;
  std::lock_guard lock(m_sinkLock);
  if (std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
}

void CTCPSocket::RemoveSink(VTCPSocketSink* sink) {
  std::lock_guard lock(m_sinkLock);
  std::erase(m_sinks, sink);
}

BOOL CTCPSocket::AttachToRecvThread(void* token) { return m_socket && m_socket->AttachToRecvThread(token, this); }

template <typename Call>
void CTCPSocket::NotifySinks(Call&& call) {
  std::vector<VTCPSocketSink*> snapshot;
  {
    std::lock_guard lock(m_sinkLock);
    snapshot = m_sinks;
    // References are taken under the lock, so a sink removed and released by another thread stays
    // alive until its call is done. Such a sink can still receive this one event after RemoveSink
    // returns.
    for (auto* sink : snapshot) sink->AddRef();
  }
  AddRef();
  for (auto* sink : snapshot) call(sink);
  for (auto* sink : snapshot) sink->Release();
  Release();
}

void CTCPSocket::NotifyRecv(LPCWSTR error, int length, const BYTE* data) {
  NotifySinks([&](VTCPSocketSink* sink) {
    // The flag is required by the interface but not read afterwards, so one sink cannot keep the
    // data from the others.
    BOOL handled = FALSE;
    sink->OnRecv(error, length, data, &handled);
  });
}

void CTCPSocket::NotifySend(LPCWSTR error) {
  NotifySinks([&](VTCPSocketSink* sink) { sink->OnSend(error); });
}

void CTCPSocket::NotifyClose(LPCWSTR error) {
  NotifySinks([&](VTCPSocketSink* sink) { sink->OnClose(error); });
}

void CTCPSocket::OnReceive(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: CTCPSocket::OnReceive(), errcode is %1"_s.arg(error), error);
    NotifyRecv(TextArg(text), 0, nullptr);
    return;
  }
  int waiting = 0;
  (void)m_socket->PendingBytes(waiting);
  // Caps one read: with 100000 bytes waiting, 65536 are read and the rest stays in the socket.
  waiting = std::clamp(waiting, 0, 65536);
  QByteArray buffer(waiting, Qt::Uninitialized);
  const int received = m_socket->Receive(buffer.data(), waiting);
  if (received < 0) {
    // Read at once, before another call can overwrite the last error.
    const int code = NetLastError();
    if (IsWouldBlock(code)) return;
    const QString text = WithErrorMessage(u"Error: receive(), errcode is %1"_s.arg(code), code);
    NotifyRecv(TextArg(text), 0, nullptr);
    return;
  }
  // The bytes live in the local buffer, so sinks must copy them before returning.
  NotifyRecv(nullptr, received, reinterpret_cast<const BYTE*>(buffer.constData()));
}

void CTCPSocket::OnSend(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: CTCPSocket:OnSend(), errcode is %1"_s.arg(error), error);
    NotifySend(TextArg(text));
    return;
  }
  NotifySend(nullptr);
}

void CTCPSocket::OnSocketClose(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: OnClose(), errcode is %1"_s.arg(error), error);
    NotifyClose(TextArg(text));
    return;
  }
  NotifyClose(nullptr);
}

CCombineTCPSocket::CCombineTCPSocket(std::unique_ptr<CIMAsyncSocket> socket, int lengthOffset, int lengthKind,
                                     int networkOrder)
    : CTCPSocket(std::move(socket)),
      m_lengthOffset(lengthOffset),
      m_lengthKind(lengthKind),
      m_networkOrder(networkOrder),
      m_framer(lengthOffset, lengthKind, networkOrder) {}

CCombineTCPSocket::~CCombineTCPSocket() = default;

int CCombineTCPSocket::PendingBytes() {
  std::lock_guard lock(m_sendLock);
  return m_pendingTotal - m_pendingSent;
}

// Hides partial sends from the caller. If the network takes 400 bytes of a 1000-byte packet, the
// packet is kept, m_pendingSent becomes 400 and 1000 is returned; the other 600 go out from OnSend
// or ahead of the next Send. While an older tail cannot be flushed, new packets are refused with
// -1.
int CCombineTCPSocket::Send(const BYTE* data, int length) {
  if (!IsValid() || !data || length <= 0) return -1;
  DWORD declared = 0;
  if (!TcpFramer::ReadPacketLength(data, length, m_lengthOffset, m_lengthKind, m_networkOrder, declared) ||
      declared != DWORD(length))
    return -1;
  std::lock_guard lock(m_sendLock);
  // A framed stream holds at most one unsent packet.
  if (!FlushPending()) return -1;
  if (length > MAX_TCP_PACKAGE_SIZE) return -1;
  const int sent = m_socket->Send(data, length);
  // Asks for write events so that OnSend can finish a tail. Streams attached to a receive thread
  // skip this.
  if (!AttachedToRecvThread()) (void)m_socket->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
  if (sent == length) return length;
  // The buffer is reused while it is big enough. A 300-byte packet allocates the 10240 minimum,
  // one of 20000 allocates 21024.
  if (length > m_pendingCapacity || !m_pending) {
    const int capacity = std::max(length + 1024, TcpFramer::kInitialCapacity);
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size_t(capacity)]);
    if (!buffer) {
      NetLog(u"CCombineTCPSocket", 2, u"new failed1"_s);
      return -1;
    }
    m_pending = std::move(buffer);
    m_pendingCapacity = capacity;
  }
  std::memcpy(m_pending.get(), data, size_t(length));
  m_pendingTotal = length;
  // A negative result counts as nothing sent, so the whole packet waits.
  m_pendingSent = std::max(sent, 0);
  return length;
}

// True means nothing is left unsent. False covers both a failed send and a partial one, and in the
// partial case m_pendingSent has advanced so the next call resumes there.
bool CCombineTCPSocket::FlushPending() {
  if (!m_pending || m_pendingSent >= m_pendingTotal) return true;
  const int rest = m_pendingTotal - m_pendingSent;
  const int sent = m_socket->Send(m_pending.get() + m_pendingSent, rest);
  if (sent < 0) return false;
  m_pendingSent += sent;
  if (sent == rest) {
    m_pendingTotal = m_pendingSent = 0;
    return true;
  }
  if (!AttachedToRecvThread()) (void)m_socket->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
  return false;
}

void CCombineTCPSocket::OnSend(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: CTCPSocket:OnSend(), errcode is %1"_s.arg(error), error);
    NotifySend(TextArg(text));
    return;
  }
  bool complete = false;
  {
    std::lock_guard lock(m_sendLock);
    complete = FlushPending();
  }
  // Sinks hear of writability once the tail is gone, and after m_sendLock is released: a sink may
  // call Send from OnSend, and Send takes that same non-recursive mutex. Attached streams get no
  // such notice.
  if (complete && !AttachedToRecvThread()) NotifySend(nullptr);
}

// Receives straight into the framer's buffer, queues the packets cut from it and delivers them
// once the lock is free.
void CCombineTCPSocket::OnReceive(int error) {
  if (error != 0) {
    const QString text = WithErrorMessage(u"Error: CCombineTCPSocket::OnReceive(), errcode is %1"_s.arg(error), error);
    NotifyRecv(TextArg(text), 0, nullptr);
    return;
  }
  std::unique_lock lock(m_receiveLock);
  if (!m_framer.EnsureBuffer()) {
    lock.unlock();
    NotifyRecv(u"Error: CCombineTCPSocket::OnReceive() GetCanRecvMaxLen failed", 0, nullptr);
    return;
  }
  int waiting = 0;
  (void)m_socket->PendingBytes(waiting);
  // Limited to the free space; what does not fit stays in the socket for a later event.
  const int wanted = std::clamp(waiting, 0, m_framer.FreeSize());
  const int received = m_socket->Receive(m_framer.FreeSpace(), wanted);
  if (received < 0) {
    const int code = NetLastError();
    // Released before the sinks are called, since one of them may cause another receive on this
    // stream.
    lock.unlock();
    if (IsWouldBlock(code)) return;
    const QString text = WithErrorMessage(u"Error: receive(), errcode is %1"_s.arg(code), code);
    NotifyRecv(TextArg(text), 0, nullptr);
    return;
  }
  m_framer.Commit(received);
  // A sink may drop the last outside reference during delivery, yet the code after it still uses
  // this object.
  AddRef();
  DWORD badLength = 0;
  // The framer passes pointers into its buffer, which the next receive may overwrite, so packets
  // are copied into the queue.
  const auto result = m_framer.Cut(
      [this](const BYTE* packet, int length) { m_received.emplace_back(packet, packet + length); }, badLength);
  lock.unlock();
  // Runs before the result is examined, so good packets that came ahead of a bad length reach the
  // sinks before the close.
  DeliverReceived();
  if (result == TcpFramer::Result::BadLength) {
    Close();
    const QString text = u"TCP nPacketLen[%1]>MAX_TCP_PACKAGE_SIZE[%2]"_s.arg(badLength).arg(MAX_TCP_PACKAGE_SIZE);
    NetLog(u"CCombineTCPSocket", 2, text);
    NotifyClose(TextArg(text));
  } else if (result == TcpFramer::Result::GrowFailed) {
    Close();
    NotifyClose(TextArg(u"TCP new nPacketLen[%1]+1024 failed"_s.arg(badLength)));
  }
  Release();
}

void CCombineTCPSocket::DeliverReceived() {
  std::unique_lock lock(m_receiveLock);
  const std::thread::id self = std::this_thread::get_id();
  // Another thread can leave its packets behind, because the delivering loop checks the queue
  // again under the lock before it ends. The same thread may enter again, which is how a nested
  // event loop makes progress.
  if (m_deliveryDepth > 0 && m_deliveringThread != self) return;
  m_deliveringThread = self;
  ++m_deliveryDepth;
  while (!m_received.empty()) {
    // Taken off the queue before unlocking, so a nested delivery cannot hand out the same packet
    // twice.
    const std::vector<BYTE> packet = std::move(m_received.front());
    m_received.pop_front();
    lock.unlock();
    NotifyRecv(nullptr, int(packet.size()), packet.data());
    lock.lock();
  }
  // Ownership ends with the outermost call. When a nested call returns, depth goes from 2 to 1 and
  // other threads are still kept out, which preserves the order.
  if (--m_deliveryDepth == 0) m_deliveringThread = {};
}

// Takes no reference on the new stream; the caller has to, as DeliverStream does.
VTCPSocket* MakeStream(std::unique_ptr<CIMAsyncSocket> socket, int combine, int lengthOffset, int lengthKind,
                       int networkOrder) {
  if (combine) return new CCombineTCPSocket(std::move(socket), lengthOffset, lengthKind, networkOrder);
  return new CTCPSocket(std::move(socket));
}

}  // namespace netsock
