/*
 * Polls a small table of sockets on a background thread and calls each one's receive handler when
 * data waits. Owners add and drop entries under m_lock, then wake the thread; Run picks the
 * changes up at the start of its next pass. A drop only marks the entry, and the thread itself
 * later frees it and posts the confirmation. m_generation and m_passDone let DelSocket wait until
 * a pass has begun without its socket.
 */
#include "recv_thread.h"

#include <chrono>

#include "async_socket.h"
#include "net_log.h"
#include "network/socket_base.h"
#include "port/messages.h"
#include "port/socket.h"
#include "port/socket_error.h"
#include "socket_registry.h"

using namespace Qt::StringLiterals;

namespace netsock {

namespace {
// A drop waits at most this long for the thread to leave the socket (a call-back that blocks
// on the main thread would otherwise hang both).
constexpr auto kDropWait = std::chrono::seconds(5);
constexpr const char16_t* kTag = u"CNetSocketRecvThread";
}  // namespace

CNetSocketRecvThread::CNetSocketRecvThread(CIMSocketRegistry& registry) : m_registry(registry) {}

CNetSocketRecvThread::~CNetSocketRecvThread() { Stop(); }

void CNetSocketRecvThread::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  // The lock is already released here, because the thread needs it to see m_stop and finish;
  // joining while holding it would deadlock.
  Wake();
  if (m_thread.joinable()) m_thread.join();
}

void CNetSocketRecvThread::Wake() { m_waiter.Wake(); }

int CNetSocketRecvThread::AddSocket(int handle, CIMAsyncSocket* socket) {
  if (!socket || handle == INVALID_SOCKET) return 0;
  std::unique_lock lock(m_lock);
  for (auto& e : m_entries) {
    if (e.handle != 0) continue;
    e.handle = handle;
    e.socket = socket;
    e.dropped = false;
    NetLog(kTag, 2, u"Add Socket[%1] pAsynSocket[%2]"_s.arg(handle).arg(quintptr(socket)));
    if (!m_running) {
      // A finished thread must be joined before m_thread is reassigned, or std::terminate is
      // called. Joining under the lock cannot deadlock, since Run clears m_running as its last
      // step under that lock.
      if (m_thread.joinable()) m_thread.join();
      m_stop = false;
      m_running = true;
      // The new thread blocks on m_lock until this method unlocks, so it sees the filled entry and
      // m_threadId.
      m_thread = std::thread([this] { Run(); });
      m_threadId = m_thread.get_id();
    }
    lock.unlock();
    Wake();
    return 1;
  }
  return 0;
}

int CNetSocketRecvThread::DelSocket(int handle, CIMAsyncSocket* socket) {
  if (!socket || handle == INVALID_SOCKET) return 0;
  std::unique_lock lock(m_lock);
  int result = 0;
  for (auto& e : m_entries) {
    // The match is by socket, not by handle, so all live entries of this socket are marked.
    if (e.socket == socket && e.handle != 0 && !e.dropped) {
      e.dropped = true;
      result = 1;
      NetLog(kTag, 2, u"DelSocket Socket[%1] pAsynSocket[%2]"_s.arg(e.handle).arg(quintptr(socket)));
    }
  }
  // On the receive thread, as when a handler drops its own socket, waiting would stall the very
  // thread that advances the generation.
  if (result == 0 || !m_running || std::this_thread::get_id() == m_threadId) return result;
  // Wait for the next pass: from then on the thread neither polls nor calls this socket.
  const unsigned seen = m_generation;
  lock.unlock();
  Wake();
  lock.lock();
  // The thread raises m_generation and confirms drops in one hold of the lock, so a waiter that
  // sees the new number finds its entry already freed. If the thread is inside a handler, this
  // waits for that to return.
  if (!m_passDone.wait_for(lock, kDropWait, [&] { return m_generation != seen || !m_running; }))
    NetLog(kTag, 2, u"DelSocket Socket[%1] waited too long for the thread"_s.arg(handle));
  return result;
}

int CNetSocketRecvThread::LiveCount() {
  std::lock_guard lock(m_lock);
  int n = 0;
  for (const auto& e : m_entries) n += (e.handle != 0 && !e.dropped) ? 1 : 0;
  return n;
}

int CNetSocketRecvThread::UsedCount() {
  std::lock_guard lock(m_lock);
  int n = 0;
  // Dropped entries count until confirmed: one live and one dropped give 2 here and 1 in
  // LiveCount.
  for (const auto& e : m_entries) n += e.handle != 0 ? 1 : 0;
  return n;
}

void CNetSocketRecvThread::Confirm(Entry& entry) {
  if (!entry.dropped || entry.handle == 0) return;
  if (m_registry.Window()) {
    NetLog(kTag, 2, u"Confirm Deleted Socket[%1]"_s.arg(entry.handle));
    if (!m_registry.Post(WM_RECVTHREAD_DROPPED, WPARAM(entry.socket), LPARAM(entry.handle)))
      NetLog(kTag, 2, u"Error: PostMessage failed"_s);
  }
  // The entry is freed even without a window or when the post fails, so the slot can be reused.
  entry.socket = nullptr;
  entry.handle = 0;
}

void CNetSocketRecvThread::NotifyClose(Entry& entry) {
  const int handle = entry.handle;
  entry.dropped = true;  // the next pass confirms it
  if (m_registry.Window()) {
    NetLog(kTag, 2, u"NotifyTcpClose Socket[%1]"_s.arg(handle));
    if (!m_registry.Post(WM_SOCKET_NOTIFY, WPARAM(handle), LPARAM(FD_CLOSE)))
      NetLog(kTag, 2, u"Error: PostMessage failed"_s);
  }
}

void CNetSocketRecvThread::Run() {
  std::unique_lock lock(m_lock);
  while (!m_stop) {
    // A pass: confirm drops, then wait for data on the live sockets or a wake-up.
    ++m_generation;
    m_passDone.notify_all();
    int handles[kMaxSockets];
    bool ready[kMaxSockets] = {};
    int slot[kMaxSockets];
    int count = 0;
    for (int i = 0; i < kMaxSockets; ++i) {
      Entry& e = m_entries[i];
      if (e.handle == 0) continue;
      if (e.dropped) {
        Confirm(e);
        continue;
      }
      bool duplicate = false;
      // A handle present in two entries is polled once, through the lower slot.
      for (int j = 0; j < count; ++j) duplicate |= handles[j] == e.handle;
      if (duplicate) continue;
      handles[count] = e.handle;
      // Free and dropped slots are skipped, so poll positions differ from table positions. With
      // slot 0 free and handles 7 and 9 in slots 1 and 2, slot becomes {1, 2} and ready[1] refers
      // to m_entries[2].
      slot[count++] = i;
    }
    // Polling without the lock lets owners add or drop sockets meanwhile.
    lock.unlock();
    const int pollError =
        m_waiter.Wait(std::span<const int>(handles, std::size_t(count)), std::span<bool>(ready, std::size_t(count)));
    lock.lock();
    if (m_stop) break;
    if (pollError != 0) {
      // An interrupted wait says nothing about the sockets, so a new pass simply starts.
      if (pollError == port::socket_error::kInterrupted) continue;
      NetLog(kTag, 2, u"nCnt == -1 dwLastError[%1]"_s.arg(pollError));
      // Other errors do not tell which socket failed, so every live one gets a close notice and
      // the whole table is emptied.
      for (auto& e : m_entries) {
        if (e.handle == 0) continue;
        if (!e.dropped) NotifyClose(e);
        Confirm(e);
      }
      continue;
    }
    for (int k = 0; k < count; ++k) {
      if (!ready[k]) continue;
      Entry& e = m_entries[slot[k]];
      // Dropped while we polled: its owner waits for the next pass, which confirms it.
      if (e.dropped || e.handle != handles[k] || !e.socket) continue;
      int waiting = 0;
      // A failed byte count is handled like a close.
      const bool counted = port::PendingBytes(e.handle, waiting) == 0;
      // A stream readable with nothing waiting has been closed by the peer; a datagram
      // socket may hold an empty datagram.
      if (counted && (waiting > 0 || !e.socket->IsStream())) {
        CIMAsyncSocket* socket = e.socket;
        // The handler runs unlocked because it may call AddSocket or DelSocket, which take this
        // non-recursive mutex.
        lock.unlock();
        socket->OnReceiveFromThread(0);
        lock.lock();
      } else {
        NotifyClose(e);
      }
    }
  }
  // Cleared under the lock and then signalled, so a DelSocket still waiting returns at once and a
  // later AddSocket starts a new thread.
  m_running = false;
  m_passDone.notify_all();
}

}  // namespace netsock
