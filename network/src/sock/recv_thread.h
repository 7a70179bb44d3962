// The background thread of a socket registry that reads the sockets their owners hand to it (up to three),
// so that long-lived streams do not wait for the main thread's message queue. It calls
// OnReceiveFromThread of a socket when data waits, posts the close notice (883, FD_CLOSE) when
// the peer closed the stream, and confirms each dropped socket with message 1024.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "port/socket_waiter.h"
#include "port/visibility.h"

namespace netsock {

class CIMAsyncSocket;
class CIMSocketRegistry;

class ZV_TEST_API CNetSocketRecvThread {
 public:
  static constexpr int kMaxSockets = 3;

  // Posts its notices through `registry`, which outlives it.
  explicit CNetSocketRecvThread(CIMSocketRegistry& registry);
  ~CNetSocketRecvThread();
  CNetSocketRecvThread(const CNetSocketRecvThread&) = delete;
  CNetSocketRecvThread& operator=(const CNetSocketRecvThread&) = delete;

  // Ends the thread and waits for it.
  void Stop();

  // 1 when the socket took a free entry (the thread starts on first use), 0 otherwise.
  int AddSocket(int handle, CIMAsyncSocket* socket);
  // Marks every entry of the socket dropped; 1 when one was. Called on another thread, it
  // returns once the thread no longer reads the socket, so the caller may close it.
  int DelSocket(int handle, CIMAsyncSocket* socket);

  // Counts for tests: entries live, dropped-but-unconfirmed.
  int LiveCount();
  int UsedCount();

 private:
  struct Entry {
    bool dropped = true;
    int handle = 0;
    CIMAsyncSocket* socket = nullptr;
  };

  void Run();
  void Wake();
  void Confirm(Entry& entry);      // lock held
  void NotifyClose(Entry& entry);  // lock held

  CIMSocketRegistry& m_registry;
  std::mutex m_lock;
  std::condition_variable m_passDone;
  Entry m_entries[kMaxSockets];
  unsigned m_generation = 0;  // advanced at the start of every pass
  bool m_stop = false;
  bool m_running = false;
  port::SocketWaiter m_waiter;
  std::thread m_thread;
  std::thread::id m_threadId;
};

}  // namespace netsock
