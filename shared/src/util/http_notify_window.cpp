/*
 * Carries events from worker threads to observers on the window's thread. Post puts an event in
 * its transfer's queue and posts one message for it; WindowProc passes that message to Dispatch,
 * which takes the oldest event and calls the observer. One static mutex guards the instance and
 * all queues, and is released while an observer runs. The window goes once no transfer is
 * registered and no observer call is in progress.
 */
#include "http_notify_window.h"

#include "port/messages.h"
#include "shared/http_transfer.h"

std::mutex HttpNotifyWindow::s_mutex;
HttpNotifyWindow* HttpNotifyWindow::s_instance = nullptr;

HttpNotifyWindow* HttpNotifyWindow::Register(DWORD id, CHttpTransfer* transfer, IHttpTransferSink* sink) {
  std::unique_lock lock(s_mutex);
  if (!s_instance) {
    auto* created = new HttpNotifyWindow;
    lock.unlock();  // WM_CREATE runs the procedure
    created->m_window = CreateMessageWindow(u"TXHttpWindow", &HttpNotifyWindow::WindowProc, created);
    lock.lock();
    if (!created->m_window) {
      delete created;
      return nullptr;
    }
    s_instance = created;
  }
  s_instance->m_entries[id] = Entry{transfer, sink, {}};
  return s_instance;
}

void HttpNotifyWindow::Unregister(DWORD id) {
  HWND window = nullptr;
  {
    std::lock_guard lock(s_mutex);
    if (!s_instance || !s_instance->m_entries.count(id)) return;
    window = s_instance->m_window;
  }
  // Sent without the mutex, because the window procedure takes it while handling this message and
  // would otherwise deadlock.
  SendMessage(window, WM_HTTP_UNREGISTER, id, 0);
}

bool HttpNotifyWindow::Post(DWORD id, HttpEvent event) {
  std::lock_guard lock(s_mutex);
  if (!s_instance) return false;
  const auto it = s_instance->m_entries.find(id);
  if (it == s_instance->m_entries.end()) return false;
  const UINT message = event.message;
  it->second.events.push_back(std::move(event));
  if (!PostMessage(s_instance->m_window, message, id, 0)) {
    // Every queued event must have exactly one message. The mutex is still held, so the last
    // element is the one just added.
    it->second.events.pop_back();
    return false;
  }
  return true;
}

LRESULT HttpNotifyWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* self = reinterpret_cast<HttpNotifyWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!self || message < WM_HTTP_BEGIN || message > WM_HTTP_REDIRECT) return 0;
  const DWORD id = DWORD(wParam);
  if (message == WM_HTTP_UNREGISTER) {
    std::lock_guard lock(s_mutex);
    self->m_entries.erase(id);
    self->DestroyIfUnused();
    return 0;
  }
  self->Dispatch(id);
  return 0;
}

void HttpNotifyWindow::Dispatch(DWORD id) {
  std::unique_lock lock(s_mutex);
  const auto it = m_entries.find(id);
  // Messages posted before a transfer was unregistered still arrive and end here.
  if (it == m_entries.end() || it->second.events.empty()) return;
  HttpEvent event = std::move(it->second.events.front());
  it->second.events.pop_front();
  CHttpTransfer* transfer = it->second.transfer;
  IHttpTransferSink* sink = it->second.sink;
  if (!sink) return;
  // Keeps this object alive through the callback. If the observer deletes the last transfer,
  // DestroyIfUnused sees a count of 1 and does nothing; the call at the end of this method then
  // destroys the window.
  ++m_dispatching;
  lock.unlock();
  // The observer may delete the transfer (and so unregister it) while it runs.
  switch (event.message) {
    case WM_HTTP_BEGIN:
      sink->OnBegin(transfer, event.first, event.second);
      break;
    case WM_HTTP_PROGRESS:
      sink->OnProgress(transfer, event.first, event.second);
      break;
    case WM_HTTP_COMPLETE:
      sink->OnComplete(transfer, int(event.first));
      break;
    case WM_HTTP_HOST:
      sink->OnHost(transfer, event.text);
      break;
    case WM_HTTP_HEADERS:
      sink->OnHeaders(transfer);
      break;
    case WM_HTTP_ERROR:
      sink->OnError(transfer, int(event.first));
      break;
    case WM_HTTP_REDIRECT:
      sink->OnRedirect(transfer, event.text);
      break;
    default:
      break;
  }
  lock.lock();
  --m_dispatching;
  DestroyIfUnused();
}

void HttpNotifyWindow::DestroyIfUnused() {
  if (!m_entries.empty() || m_dispatching > 0 || s_instance != this) return;
  s_instance = nullptr;
  // Later posts to the handle are refused; the object goes with its window.
  SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
  DestroyWindow(m_window);
  // Callers must not touch members after this. Their lock can still be released, since the mutex
  // is static.
  delete this;
}
