// The hidden window ("TXHttpWindow") through which download workers report to observers on
// the thread that created it. Workers queue events here and post the event's message; the
// window procedure takes the event and calls the observer. A transfer is registered under a
// running number, so events of a transfer that has gone (or restarted) are dropped.
#pragma once

#include <deque>
#include <map>
#include <mutex>

#include <QString>

#include "port/types.h"

class CHttpTransfer;
class IHttpTransferSink;

struct HttpEvent {
  UINT message = 0;
  INT64 first = 0;   // start offset, received bytes or result code
  INT64 second = 0;  // total
  QString text;      // host name or new URL
};

class HttpNotifyWindow {
 public:
  // The process's window, created on the calling thread when missing; null when it cannot
  // be made. Each registered transfer holds a reference.
  static HttpNotifyWindow* Register(DWORD id, CHttpTransfer* transfer, IHttpTransferSink* sink);
  // Forgets the transfer and its queued events (message 5029, sent); the last one destroys
  // the window. Called on the window's thread.
  static void Unregister(DWORD id);
  // Any thread: queues the event and posts its message; false when the transfer is gone.
  static bool Post(DWORD id, HttpEvent event);

 private:
  struct Entry {
    CHttpTransfer* transfer;
    IHttpTransferSink* sink;
    std::deque<HttpEvent> events;
  };

  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Dispatch(DWORD id);
  void DestroyIfUnused();  // with s_mutex held

  HWND m_window = nullptr;
  std::map<DWORD, Entry> m_entries;
  int m_dispatching = 0;

  static std::mutex s_mutex;
  static HttpNotifyWindow* s_instance;
};
