#include "port/messages.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>

#include "port/bstr.h"
#include "port/timer_scheduler.h"

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A message sent from another thread: the sender waits on it until the window's thread has
// run the procedure or the event was discarded.
struct SendWait {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  LRESULT result = 0;

  void Finish(LRESULT value) {
    std::lock_guard lock(mutex);
    if (finished) return;
    result = value;
    finished = true;
    done.notify_all();
  }
};

class MessageEvent : public QEvent {
 public:
  MessageEvent(UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<SendWait> wait = {})
      : QEvent(kMessageEvent), message(message), wParam(wParam), lParam(lParam), wait(std::move(wait)) {}
  // A discarded event (window gone) still releases a waiting sender.
  ~MessageEvent() override {
    if (wait) wait->Finish(0);
  }
  const UINT message;
  const WPARAM wParam;
  const LPARAM lParam;
  std::shared_ptr<SendWait> wait;
};

class MessageWindow : public QObject {
 public:
  MessageWindow(HWND handle, WNDPROC proc) : handle(handle), proc(proc) {}

  // Runs the window procedure. The window is not deleted while a procedure call is running.
  LRESULT Call(UINT message, WPARAM wParam, LPARAM lParam) {
    ++running;
    const LRESULT result = proc(handle, message, wParam, lParam);
    --running;
    return result;
  }

  bool event(QEvent* e) override {
    if (e->type() == kMessageEvent) {
      auto* m = static_cast<MessageEvent*>(e);
      const LRESULT result = destroyed ? 0 : Call(m->message, m->wParam, m->lParam);
      if (m->wait) m->wait->Finish(result);
      DeleteLaterIfDone();
      return true;
    }
    return QObject::event(e);
  }

  // A window destroyed from inside its own procedure goes once that call has returned. Here
  // Qt is still delivering an event to it, so it leaves through Qt's deferred deletion.
  void DeleteLaterIfDone() {
    if (!destroyed || running != 0 || deleteQueued) return;
    deleteQueued = true;
    deleteLater();
  }

  const HWND handle;
  const WNDPROC proc;
  // Touched on the window's thread only.
  bool destroyed = false;
  bool deleteQueued = false;
  int running = 0;  // procedure calls in progress
};

// Handles map to windows through this table, so a stale handle is refused instead of
// followed. What other threads read of a window lives in its entry, under the table's lock;
// the window object itself is touched only on its own thread.
class WindowTable {
 public:
  static WindowTable& Instance() {
    static WindowTable table;
    return table;
  }

  MessageWindow* Add(const QString& className, WNDPROC proc, void* userData) {
    std::lock_guard lock(m_mutex);
    auto handle = reinterpret_cast<HWND>(++m_lastHandle);
    auto* window = new MessageWindow(handle, proc);
    m_windows.emplace(handle,
                      Entry{window, QThread::currentThread(), className, reinterpret_cast<std::intptr_t>(userData)});
    return window;
  }

  void Remove(HWND handle) {
    std::lock_guard lock(m_mutex);
    m_windows.erase(handle);
  }

  bool Contains(HWND handle) {
    std::lock_guard lock(m_mutex);
    return m_windows.count(handle) != 0;
  }

  // The window when it lives on the calling thread, else null.
  MessageWindow* OnThisThread(HWND handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(handle);
    return it != m_windows.end() && it->second.thread == QThread::currentThread() ? it->second.window : nullptr;
  }

  HWND FindByClass(const QString& className) {
    std::lock_guard lock(m_mutex);
    HWND best = nullptr;
    for (const auto& [handle, entry] : m_windows)
      if (entry.className.compare(className, Qt::CaseInsensitive) == 0 && (!best || handle < best)) best = handle;
    return best;
  }

  std::intptr_t UserData(HWND handle, const std::intptr_t* replacement) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(handle);
    if (it == m_windows.end()) return 0;
    const std::intptr_t old = it->second.userData;
    if (replacement) it->second.userData = *replacement;
    return old;
  }

  // Posting under the table's lock: a window cannot be removed between the look-up and the post.
  bool Post(HWND handle, QEvent* event) {
    std::unique_lock lock(m_mutex);
    const auto it = m_windows.find(handle);
    if (it == m_windows.end()) {
      lock.unlock();
      delete event;
      return false;
    }
    QCoreApplication::postEvent(it->second.window, event);
    return true;
  }

 private:
  struct Entry {
    MessageWindow* window;
    QThread* thread;
    QString className;
    std::intptr_t userData;
  };

  std::mutex m_mutex;
  std::uintptr_t m_lastHandle = 0x1000;
  std::unordered_map<HWND, Entry> m_windows;
};

}  // namespace

HWND CreateMessageWindow(const char16_t* className, WNDPROC proc, void* userData) {
  if (!proc) return nullptr;
  MessageWindow* window = WindowTable::Instance().Add(ToQString(className), proc, userData);
  window->Call(WM_CREATE, 0, 0);
  if (window->destroyed) {  // destroyed itself while being created
    delete window;
    return nullptr;
  }
  return window->handle;
}

BOOL DestroyWindow(HWND handle) {
  MessageWindow* window = WindowTable::Instance().OnThisThread(handle);
  if (!window || window->destroyed) return FALSE;
  window->Call(WM_DESTROY, 0, 0);
  window->destroyed = true;
  port::InstalledTimerScheduler().StopAll(handle);
  WindowTable::Instance().Remove(handle);
  // Messages still queued for the window are discarded with it, releasing any waiting
  // sender. From inside its own procedure it goes once that call has returned (see
  // deleteLaterIfDone and SendMessage); otherwise at once, so that no event loop is needed.
  if (window->running == 0) delete window;
  return TRUE;
}

BOOL IsWindow(HWND handle) { return WindowTable::Instance().Contains(handle) ? TRUE : FALSE; }

HWND FindMessageWindow(const char16_t* className) { return WindowTable::Instance().FindByClass(ToQString(className)); }

std::intptr_t GetWindowLongPtr(HWND handle, int index) {
  if (index != GWLP_USERDATA) return 0;
  return WindowTable::Instance().UserData(handle, nullptr);
}

std::intptr_t SetWindowLongPtr(HWND handle, int index, std::intptr_t value) {
  if (index != GWLP_USERDATA) return 0;
  return WindowTable::Instance().UserData(handle, &value);
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowTable::Instance().Post(handle, new MessageEvent(message, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MessageWindow* window = WindowTable::Instance().OnThisThread(handle)) {
    if (window->destroyed) return 0;
    const LRESULT result = window->Call(message, wParam, lParam);
    // Destroyed by this call, and no other call of its procedure runs below this one.
    if (window->destroyed && window->running == 0) delete window;
    return result;
  }

  auto wait = std::make_shared<SendWait>();
  if (!WindowTable::Instance().Post(handle, new MessageEvent(message, wParam, lParam, wait))) return 0;
  std::unique_lock lock(wait->mutex);
  wait->done.wait(lock, [&] { return wait->finished; });
  return wait->result;
}

namespace {

// A window timer's call: WM_TIMER to the procedure, or the timer's own procedure.
void FireTimer(HWND handle, UINT_PTR id, TIMERPROC proc) {
  MessageWindow* window = WindowTable::Instance().OnThisThread(handle);
  if (!window || window->destroyed) return;
  ++window->running;
  if (proc)
    proc(handle, WM_TIMER, id, GetTickCount());
  else
    window->proc(handle, WM_TIMER, id, 0);
  --window->running;
  // Destroyed by this call: no event is being delivered to the window, so it goes at once.
  if (window->destroyed && window->running == 0) delete window;
}

}  // namespace

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  MessageWindow* window = WindowTable::Instance().OnThisThread(handle);
  if (!window || window->destroyed || id == 0) return 0;
  port::InstalledTimerScheduler().Start(handle, id, elapse, [handle, id, proc] { FireTimer(handle, id, proc); });
  return id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
  if (!WindowTable::Instance().OnThisThread(handle)) return FALSE;
  return port::InstalledTimerScheduler().Stop(handle, id) ? TRUE : FALSE;
}

UINT RegisterWindowMessage(const char16_t* name) {
  static std::mutex mutex;
  static QHash<QString, UINT> numbers;
  const QString key = ToQString(name).toLower();
  if (key.isEmpty()) return 0;
  std::lock_guard lock(mutex);
  auto it = numbers.find(key);
  if (it != numbers.end()) return *it;
  const UINT number = 0xC000 + UINT(numbers.size());
  if (number > 0xFFFF) return 0;
  numbers.insert(key, number);
  return number;
}

namespace {

DWORD SystemTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<bool> g_tickHeld{false};
std::atomic<DWORD> g_heldTick{0};
// Added to the system's count once a hold ends, so that the count never steps back.
std::atomic<DWORD> g_tickOffset{0};

}  // namespace

DWORD GetTickCount() { return g_tickHeld.load() ? g_heldTick.load() : SystemTickCount() + g_tickOffset.load(); }

namespace port {

void HoldTickCount(DWORD tick) {
  g_heldTick.store(tick);
  g_tickHeld.store(true);
}

void ReleaseTickCount() {
  if (!g_tickHeld.load()) return;
  g_tickOffset.store(g_heldTick.load() - SystemTickCount());
  g_tickHeld.store(false);
}

void DeliverPostedMessages() { QCoreApplication::sendPostedEvents(nullptr, kMessageEvent); }

}  // namespace port

// Asked on every logged line and posted message: the system is asked once per thread.
DWORD GetCurrentThreadId() {
  thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
  return id;
}
