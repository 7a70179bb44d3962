/*
 * Routes socket events to socket objects on the thread of a hidden message window. Posted messages
 * are counted in flight, taken by the window procedure, queued and drained in order; HandleNow
 * feeds the same queue directly. m_lock guards the tables and the window handle, while the queue
 * has no lock and belongs to the window's thread. The On... handlers and the owners' Release run
 * with the lock free, because they may come back into the registry. Dead counts keep late notices
 * for a closed handle away from a newer socket with the same number.
 */
#include "socket_registry.h"

#include <QCoreApplication>
#include <QThread>

#include "async_socket.h"
#include "net_log.h"
#include "network/socket_base.h"
#include "port/messages.h"
#include "recv_thread.h"

using namespace Qt::StringLiterals;

namespace netsock {

CIMSocketRegistry::CIMSocketRegistry() : m_recvThread(std::make_unique<CNetSocketRecvThread>(*this)) {}

CIMSocketRegistry::~CIMSocketRegistry() {
  m_recvThread->Stop();
  Shutdown();
}

void CIMSocketRegistry::Shutdown() {
  std::vector<RecvEntry> entries;
  HWND window = nullptr;
  {
    std::lock_guard lock(m_lock);
    // The entries are swapped out and released after the lock is free, since a last Release may
    // destroy sockets that unregister themselves. By then m_window is null, so UnregisterSocket
    // returns early and posts nothing.
    entries.swap(m_recvEntries);
    m_live.clear();
    m_dead.clear();
    window = std::exchange(m_window, nullptr);
  }
  m_notices.clear();
  for (const auto& e : entries) e.owner->Release();
  if (window) DestroyWindow(window);
}

HWND CIMSocketRegistry::Window(bool create) {
  std::lock_guard lock(m_lock);
  if (!m_window && create) {
    m_window = CreateMessageWindow(u"CIMSocketWnd", &CIMSocketRegistry::WindowProc, this);
    // Messages arrive on the thread that created the window, so CanHandleNow compares against this
    // one.
    m_windowThread = QThread::currentThread();
  }
  return m_window;
}

BOOL CIMSocketRegistry::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = Window();
  if (!window) return FALSE;
  // Counted before posting, because the window's thread may take the message before PostMessage
  // returns. Counting afterwards could bring the count to -1 or hide the message from
  // CanHandleNow.
  ++m_inFlight;
  if (PostMessage(window, message, wParam, lParam)) return TRUE;
  --m_inFlight;
  return FALSE;
}

bool CIMSocketRegistry::CanHandleNow() {
  if (m_inFlight.load() != 0) return false;
  std::lock_guard lock(m_lock);
  return m_window && m_windowThread == QThread::currentThread();
}

void CIMSocketRegistry::HandleNow(int handle, LPARAM notice) {
  // Nothing was posted, so m_inFlight stays as it is. Going to the back of the queue keeps the
  // order when a handler further up the stack has left notices waiting.
  m_notices.push_back({WM_SOCKET_NOTIFY, WPARAM(handle), notice});
  Drain();
}

BOOL CIMSocketRegistry::RegisterSocket(int handle, CIMAsyncSocket* socket, bool dead) {
  if (dead) {
    std::lock_guard lock(m_lock);
    ++m_dead[handle];
    return TRUE;
  }
  // Window takes m_lock itself and std::mutex is not recursive, so this call has to come before
  // the lock below.
  if (!Window(true)) return FALSE;
  std::lock_guard lock(m_lock);
  m_live[handle] = socket;
  return TRUE;
}

void CIMSocketRegistry::UnregisterSocket(int handle, CIMAsyncSocket* socket) {
  HWND window = nullptr;
  {
    std::lock_guard lock(m_lock);
    auto it = m_live.find(handle);
    // The entry goes only if it still belongs to this socket; the handle number may already stand
    // for another one.
    if (it != m_live.end() && it->second == socket) m_live.erase(it);
    window = m_window;
  }
  if (!window) return;
  // The count must rise before the message is posted. Otherwise the message could be handled
  // first, find nothing to lower, and leave a count of 1 that blocks later notices for this handle
  // number.
  RegisterSocket(handle, socket, true);
  (void)Post(WM_SOCKET_DEAD, WPARAM(handle), 0);
}

CIMAsyncSocket* CIMSocketRegistry::LookupSocket(int handle) {
  std::lock_guard lock(m_lock);
  auto it = m_live.find(handle);
  return it == m_live.end() ? nullptr : it->second;
}

void CIMSocketRegistry::SettleAcceptPlaceholder(CIMAsyncSocket* socket, int handle) {
  std::lock_guard lock(m_lock);
  auto it = m_live.find(kAcceptPlaceholder);
  // Nothing is left to do when DispatchNotice has already moved the placeholder to its real
  // handle.
  if (it == m_live.end() || it->second != socket) return;
  m_live.erase(it);
  m_live[handle] = socket;
  // Runs with m_lock held, so AdoptAcceptedHandle must not call registry methods that take the
  // lock.
  socket->AdoptAcceptedHandle(handle);
}

void CIMSocketRegistry::DropAcceptPlaceholder(CIMAsyncSocket* socket) {
  std::lock_guard lock(m_lock);
  auto it = m_live.find(kAcceptPlaceholder);
  if (it != m_live.end() && it->second == socket) m_live.erase(it);
}

void CIMSocketRegistry::AddRecvThreadEntry(CIMAsyncSocket* socket, VRefObject* owner) {
  std::lock_guard lock(m_lock);
  // No AddRef happens here: the caller must already hold the reference that ConfirmDropped or
  // Shutdown gives back.
  m_recvEntries.push_back({socket, owner});
}

int CIMSocketRegistry::DeadCount(int handle) {
  std::lock_guard lock(m_lock);
  auto it = m_dead.find(handle);
  return it == m_dead.end() ? 0 : it->second;
}

LRESULT CIMSocketRegistry::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SOCKET_NOTIFY && message != WM_SOCKET_DEAD && message != WM_RECVTHREAD_DROPPED) return 0;
  auto& registry = *reinterpret_cast<CIMSocketRegistry*>(GetWindowLongPtr(window, GWLP_USERDATA));
  // Lowered before the handlers run, so that a handler asking CanHandleNow does not see its own
  // message as still on the way.
  --registry.m_inFlight;
  registry.m_notices.push_back({message, wParam, lParam});
  registry.Drain();
  return 1;
}

void CIMSocketRegistry::Drain() {
  // Each notice leaves the queue before it is handled. A handler that runs a nested event
  // loop (a modal dialog, say) drains again from there, so sockets keep working meanwhile;
  // notices are still handled in the order they came.
  while (!m_notices.empty()) {
    const Notice notice = m_notices.front();
    m_notices.pop_front();
    switch (notice.message) {
      case WM_SOCKET_NOTIFY:
        DispatchNotice(int(notice.wParam), notice.lParam);
        break;
      case WM_RECVTHREAD_DROPPED:
        ConfirmDropped(reinterpret_cast<CIMAsyncSocket*>(notice.wParam), int(notice.lParam));
        break;
      default: {
        std::lock_guard lock(m_lock);
        auto it = m_dead.find(int(notice.wParam));
        // A handle closed twice in quick succession has a count of 2: the first message leaves 1
        // and notices stay blocked, the second erases the entry and lets them through again.
        if (it != m_dead.end() && --it->second <= 0) m_dead.erase(it);
        break;
      }
    }
  }
}

void CIMSocketRegistry::ConfirmDropped(CIMAsyncSocket* socket, int handle) {
  NetLog(u"CIMAsyncSocket", 2,
         u"Main Thread Recv RecvThread Confirm Socket Deleted hSocket[%1] pAsynSocket[%2]"_s.arg(handle).arg(
             quintptr(socket)));
  VRefObject* owner = nullptr;
  {
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_recvEntries.begin(), m_recvEntries.end(),
                           [socket](const RecvEntry& e) { return e.socket == socket; });
    if (it != m_recvEntries.end()) {
      owner = it->owner;
      m_recvEntries.erase(it);
    }
  }
  if (!owner) {
    NetLog(u"CIMAsyncSocket", 2,
           u"ERROR: Main Thread Recv RecvThread Confirm Socket Deleted[%1],but not find!!"_s.arg(quintptr(socket)));
    return;
  }
  // Called with the lock free, since the last reference may take the owner's socket with it and
  // lead back to UnregisterSocket.
  owner->Release();
}

void CIMSocketRegistry::DispatchNotice(int handle, LPARAM lParam) {
  if (handle == 0 && lParam == 0) return;
  CIMAsyncSocket* socket = nullptr;
  {
    std::lock_guard lock(m_lock);
    auto dead = m_dead.find(handle);
    // While a dead-socket message is on its way, a notice may still be meant for the closed
    // socket, so it is dropped even if a live socket has the same handle.
    if (dead != m_dead.end() && dead->second > 0) return;
    auto it = m_live.find(handle);
    if (it != m_live.end()) {
      socket = it->second;
    } else {
      // An unknown handle is taken for a connection just accepted whose first notice came before
      // SettleAcceptPlaceholder. The socket waiting under -1 is moved to the real handle and gets
      // the notice.
      auto placeholder = m_live.find(kAcceptPlaceholder);
      if (placeholder == m_live.end()) return;
      socket = placeholder->second;
      m_live.erase(placeholder);
      m_live[handle] = socket;
      socket->AdoptAcceptedHandle(handle);
    }
  }
  // The low word is the event and the high word the error: 0x00050001 gives event 1 with error 5.
  const int event = LOWORD(DWORD(lParam));
  int error = HIWORD(DWORD(lParam));
  switch (event) {
    case FD_READ: {
      int waiting = 0;
      if (!socket->PendingBytes(waiting)) error = NetLastError();
      // An empty datagram also shows 0 bytes waiting, so it needs its own test to reach OnReceive.
      // A notice with no data and no error behind it only rearms reading.
      const bool datagramQueued = waiting == 0 && error == 0 && !socket->IsStream() && socket->HasDatagramWaiting();
      if (waiting > 0 || error != 0 || datagramQueued) {
        socket->OnReceive(error);
      } else {
        socket->RearmRead();
      }
      break;
    }
    case FD_WRITE:
      socket->OnSend(error);
      break;
    case FD_OOB:
      socket->OnOutOfBand(error);
      break;
    case FD_ACCEPT:
      socket->OnAccept(error);
      break;
    case FD_CONNECT:
      socket->OnConnect(error);
      break;
    case FD_CLOSE:
      socket->OnClose(error);
      break;
    default:
      break;
  }
}

}  // namespace netsock
