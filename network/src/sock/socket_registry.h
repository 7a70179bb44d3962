// A table of live sockets, the handles closed recently, the hidden window "CIMSocketWnd" whose
// procedure turns socket notices (883), dead-socket notices (884) and receive-thread drop
// confirmations (1024) into calls on the socket objects, and the receive thread. Each socket
// is given the registry it enters; the module's socket factory owns the program's.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

class QThread;
class VRefObject;

namespace netsock {

class CIMAsyncSocket;
class CNetSocketRecvThread;

class ZV_TEST_API CIMSocketRegistry {
 public:
  static constexpr int kAcceptPlaceholder = -1;

  CIMSocketRegistry();
  // Goes as Shutdown does; no socket of the registry may be left.
  ~CIMSocketRegistry();
  CIMSocketRegistry(const CIMSocketRegistry&) = delete;
  CIMSocketRegistry& operator=(const CIMSocketRegistry&) = delete;

  // Destroys the window and lets go of the receive-thread owners and the tables.
  void Shutdown();
  CNetSocketRecvThread& RecvThread() { return *m_recvThread; }

  // dead = false: enters the socket in the live table (creating the window first);
  // dead = true: counts one more dead-socket notice on its way for the handle.
  BOOL RegisterSocket(int handle, CIMAsyncSocket* socket, bool dead);
  // Removes the handle from the live table, posts 884 and counts the handle dead.
  void UnregisterSocket(int handle, CIMAsyncSocket* socket);
  CIMAsyncSocket* LookupSocket(int handle);
  // Gives the accept placeholder its handle when it is still waiting.
  void SettleAcceptPlaceholder(CIMAsyncSocket* socket, int handle);
  void DropAcceptPlaceholder(CIMAsyncSocket* socket);

  // The notification window; created when `create` is set and none exists.
  HWND Window(bool create = false);
  // Posts a message to the notification window, counted until its procedure takes it.
  BOOL Post(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether a socket notice may be handled at once instead of posted: on the window's thread
  // and with no message to the window still on its way, which it would overtake.
  bool CanHandleNow();
  // Handles a socket notice as the window's procedure would (after CanHandleNow).
  void HandleNow(int handle, LPARAM notice);

  // The owner stays referenced until the receive thread confirms the drop (message 1024).
  void AddRecvThreadEntry(CIMAsyncSocket* socket, VRefObject* owner);

  // Dead-table count of a handle, for tests.
  int DeadCount(int handle);

 private:
  struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct RecvEntry {
    CIMAsyncSocket* socket;
    VRefObject* owner;
  };

  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Drain();
  void DispatchNotice(int handle, LPARAM lParam);
  void ConfirmDropped(CIMAsyncSocket* socket, int handle);

  std::mutex m_lock;
  std::map<int, CIMAsyncSocket*> m_live;
  std::map<int, int> m_dead;
  std::vector<RecvEntry> m_recvEntries;
  std::deque<Notice> m_notices;  // main thread only
  HWND m_window = nullptr;
  QThread* m_windowThread = nullptr;
  std::atomic<int> m_inFlight{0};  // posted messages its procedure has not taken yet
  std::unique_ptr<CNetSocketRecvThread> m_recvThread;
};

}  // namespace netsock
