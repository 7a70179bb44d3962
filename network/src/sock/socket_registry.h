// The process's table of live sockets, the handles closed recently, and the hidden window
// "CIMSocketWnd" whose procedure turns socket notices (883), dead-socket notices (884) and
// receive-thread drop confirmations (1024) into calls on the socket objects.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

class VRefObject;

namespace netsock {

class CIMAsyncSocket;

class ZV_TEST_API CIMSocketRegistry {
 public:
  static constexpr int kAcceptPlaceholder = -1;

  static CIMSocketRegistry& Instance();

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

  CIMSocketRegistry() = default;
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void drain();
  void dispatchNotice(int handle, LPARAM lParam);
  void confirmDropped(CIMAsyncSocket* socket, int handle);
  void shutdown();

  std::mutex m_lock;
  std::map<int, CIMAsyncSocket*> m_live;
  std::map<int, int> m_dead;
  std::vector<RecvEntry> m_recvEntries;
  std::deque<Notice> m_notices;  // main thread only
  HWND m_window = nullptr;
};

}  // namespace netsock
