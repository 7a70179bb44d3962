/*
 * Looks host names up on a worker thread and reports the results from a timer tick. Resolve joins
 * a matching request or queues a new one and makes sure a worker runs. The worker moves the
 * request's state under the shared lock; OnTick reads that state, and Deliver fills the cache,
 * fires the sinks and has the request forgotten. The worker ends once the list is empty, and a
 * later Resolve starts another. ShutDown ends the worker and answers what is left with TimedOut.
 */
#include "host_resolver_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "common/timer.h"
#include "network/net_helper.h"
#include "port/answer_as.h"
#include "port/resolve_host.h"
#include "port/thread_priority.h"
#include "shared/buffer.h"

namespace netsock {

namespace {

constexpr UINT kTimerId = 1;
constexpr auto kPassInterval = std::chrono::milliseconds(10);
constexpr auto kStopWait = std::chrono::milliseconds(5000);

std::atomic<DWORD> g_nextCookie{1};

// When the counter wraps from 4294967295 to 0, another value is drawn, so no request gets the
// cookie 0.
DWORD NextCookie() {
  DWORD cookie = g_nextCookie.fetch_add(1);
  while (cookie == 0) cookie = g_nextCookie.fetch_add(1);
  return cookie;
}

// A null or unreadable buffer gives an empty array, which Resolve then turns down as an invalid
// argument.
QByteArray BytesOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

ComPtr<IBuffer> BufferOf(const QByteArray& bytes) {
  ComPtr<IBuffer> buffer;
  if (!BaseData::CreateBuffer(buffer.Put()) ||
      FAILED(buffer->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()))))
    return nullptr;
  return buffer;
}

QByteArray WideBytes(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString FromWideBytes(const QByteArray& bytes) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// One lookup, as the worker makes it: any family and socket type, the first IPv4 answer.
void LookUp(ResolveRequest& request, const QByteArray& host, const QByteArray& service, std::mutex& lock) {
  // The service text may carry trailing zero bytes; it ends at the first one.
  const QByteArray serviceText(service.constData(), qsizetype(qstrnlen(service.constData(), size_t(service.size()))));
  // The lookup can block, so it runs before the lock is taken and the main thread can go on
  // queuing and ageing requests.
  const port::ResolvedHost answer =
      port::ResolveHost(host.constData(), serviceText.constData(), port::AddressQuestion::kAllAddresses);
  std::lock_guard guard(lock);
  // The main thread may have timed the request out while the lookup ran; the late answer is then
  // dropped.
  if (request.state != ResolveRequest::Queued || request.notified) return;
  switch (answer.status) {
    case port::ResolvedHost::Status::kTryAgain:
      // With kMaxRetries at 2, the first and second temporary failures lead to RetryWait and the
      // third to TimedOut.
      if (request.retries < CHostResolver::kMaxRetries) {
        ++request.retries;
        request.retryWaitMs = 0;
        request.state = ResolveRequest::RetryWait;
      } else {
        request.state = ResolveRequest::TimedOut;
      }
      break;
    case port::ResolvedHost::Status::kFailed:
      request.state = ResolveRequest::Failed;
      break;
    case port::ResolvedHost::Status::kFound:
      request.port = answer.endpoint.port;
      request.address = UtilNetWorkHelper::IPToString(answer.endpoint.address).toLatin1();
      request.state = ResolveRequest::Resolved;
      break;
    case port::ResolvedHost::Status::kNoIpv4Answer:
      break;  // the request stays queued and is looked up again
  }
}

void WorkerLoop(std::shared_ptr<ResolverShared> shared) {
  port::RunThisThreadWhenIdle();
  std::unique_lock lock(shared->lock);
  while (!shared->requests.empty() && !shared->stop) {
    // The pass walks a copy, because Resolve and Forget can change the list while the lock is
    // released for a lookup.
    std::vector<std::shared_ptr<ResolveRequest>> queued;
    for (const auto& request : shared->requests)
      if (request->state == ResolveRequest::Queued && !request->notified) queued.push_back(request);
    for (const auto& request : queued) {
      const QByteArray host = request->host;
      const QByteArray service = request->service;
      lock.unlock();
      LookUp(*request, host, service, shared->lock);
      lock.lock();
      if (shared->stop) break;
    }
    // Waiting releases the lock. A wake-up without stop only tests the condition again, so a new
    // request waits out the rest of the 10 ms.
    shared->wake.wait_for(lock, kPassInterval, [&] { return shared->stop; });
  }
  // The lock is held from the last look at the list up to here. A request is therefore either seen
  // by this worker or added after workerRunning turned false, in which case StartWorker makes a
  // new one.
  shared->stop = false;
  shared->workerRunning = false;
  shared->ended.notify_all();
}

}  // namespace

// Forwards the 100 ms timer to the resolver while it lives.
class ResolverTimerSink : public ComObject<ResolverTimerSink, AtomicCount, ITimerSink> {
 public:
  explicit ResolverTimerSink(CHostResolver* owner) : m_owner(owner) {}
  HRESULT OnTimer(UINT) override {
    if (m_owner) m_owner->OnTick();
    return S_OK;
  }
  void Detach() { m_owner = nullptr; }

 private:
  CHostResolver* m_owner;

 protected:
  ~ResolverTimerSink() = default;
};

CHostResolver::CHostResolver() : m_timerSink(ResolverTimerSink::Make(this)) {}

CHostResolver::~CHostResolver() {
  ShutDown();
  // The sink is reference counted and may outlive the resolver, so its back pointer is cleared.
  m_timerSink->Detach();
}

HRESULT CHostResolver::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IDispatch*>(static_cast<IHostResolver*>(this)), object);
  return CComponentObject::QueryInterface(riid, object);
}

HRESULT CHostResolver::OnStop() {
  // The callers told of their lookups below may drop the last outside reference. (The
  // destructor shuts down without this: nothing holds a reference by then.)
  const ComPtr<CHostResolver> self(RefCount() > 0 ? this : nullptr);
  ShutDown();
  return S_OK;
}

HRESULT CHostResolver::Resolve(IBuffer* host, IBuffer* service, IHostResolverSink* sink, DWORD* cookie) {
  if (m_stopped) return E_FAIL;
  if (!host || !service || !sink || !cookie) return E_INVALIDARG;
  const QByteArray hostWide = BytesOf(host);
  const QByteArray serviceBytes = BytesOf(service);
  if (hostWide.isEmpty() || serviceBytes.isEmpty()) return E_INVALIDARG;
  // The lookup needs UTF-8, while the cache and the sinks work with the caller's UTF-16 bytes; the
  // request keeps both.
  const QByteArray hostUtf8 = FromWideBytes(hostWide).toUtf8();

  std::shared_ptr<ResolveRequest> request;
  bool created = false;
  {
    std::lock_guard lock(m_shared->lock);
    // Callers asking for the same host and service share one request and its cookie. A notified
    // request is passed over, as its result is already on its way to the sinks it had.
    for (const auto& r : m_shared->requests)
      if (!r->notified && r->host == hostUtf8 && r->service == serviceBytes) request = r;
    if (!request) {
      request = std::make_shared<ResolveRequest>();
      request->cookie = NextCookie();
      request->hostWide = hostWide;
      request->host = hostUtf8;
      request->service = serviceBytes;
      m_shared->requests.push_back(request);
      created = true;
    }
  }
  // Remembered so that a failed start takes back only what this call added and leaves an earlier
  // registration in place.
  const bool alreadyWaiting = request->sinks.Contains(sink);
  request->sinks.Add(sink);
  if (!StartWorker()) {
    // A caller told of the failure hears nothing more of the request.
    if (!alreadyWaiting) request->sinks.Remove(sink);
    if (created) Forget(request);
    return E_FAIL;
  }
  *cookie = request->cookie;
  return S_OK;
}

// The request must be in the list before this call, since a worker that finds the list empty ends
// at once.
bool CHostResolver::StartWorker() {
  {
    std::lock_guard lock(m_shared->lock);
    if (m_shared->workerRunning) {
      m_shared->wake.notify_all();
      return true;
    }
  }
  // A worker that just ended has left its loop; collecting it takes no time.
  if (m_worker.joinable()) m_worker.join();
  // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
  // had already finished, and no further worker would start.
  m_shared->workerRunning = true;
  try {
    m_worker = std::thread(WorkerLoop, m_shared);
  } catch (const std::system_error&) {
    std::lock_guard lock(m_shared->lock);
    m_shared->workerRunning = false;
    return false;
  }
  (void)Timer::KillTimer(m_timerSink.get(), kTimerId);
  // Results are delivered by the tick, so a timer that cannot be set counts as a failed start.
  return Timer::SetTimer(kTickMs, m_timerSink.get(), kTimerId) != FALSE;
}

// An unknown cookie also answers S_OK. The request itself runs on even without sinks, so a
// successful lookup still fills the cache.
HRESULT CHostResolver::CancelResolve(IHostResolverSink* sink, DWORD cookie) {
  if (!sink) return E_INVALIDARG;
  std::shared_ptr<ResolveRequest> request;
  {
    std::lock_guard lock(m_shared->lock);
    for (const auto& r : m_shared->requests)
      if (r->cookie == cookie) request = r;
  }
  if (request) request->sinks.Remove(sink);
  return S_OK;
}

HRESULT CHostResolver::GetCachedAddress(IBuffer* host, IBuffer** address) {
  if (!host || !address) return E_INVALIDARG;
  *address = nullptr;
  // Keys are compared byte for byte, so "Example" and "example" are separate entries.
  const QByteArray key = BytesOf(host);
  for (const auto& [cachedHost, cachedAddress] : m_cache) {
    if (cachedHost != key) continue;
    ComPtr<IBuffer> buffer = BufferOf(cachedAddress);
    if (!buffer) return E_OUTOFMEMORY;
    *address = buffer.Detach();
    return S_OK;
  }
  return E_FAIL;
}

void CHostResolver::OnTick() {
  // A sink that runs the message loop must not start a tick inside this one.
  if (m_ticking) return;
  m_ticking = true;
  // Keeps the resolver alive when a sink releases the last reference to it.
  const ComPtr<CHostResolver> self(this);
  std::vector<std::shared_ptr<ResolveRequest>> snapshot;
  {
    std::lock_guard lock(m_shared->lock);
    // The worker ends when no requests are left, so the ticks can stop too; StartWorker sets the
    // timer again.
    if (!m_shared->workerRunning) (void)Timer::KillTimer(m_timerSink.get(), kTimerId);
    snapshot = m_shared->requests;
  }
  for (const auto& request : snapshot) {
    // A sink called earlier in this walk may have shut the resolver down, which marks and answers
    // the remaining requests itself.
    if (request->notified) continue;
    // -1 means still open, because Resolved is 0.
    int result = -1;
    {
      std::lock_guard lock(m_shared->lock);
      request->ageMs += int(kTickMs);
      // With ticks of 100 ms, the 100th tick brings the age to 10000 and ends an unresolved
      // request. An address that has already arrived is still delivered as Resolved.
      const bool tooOld = request->ageMs >= kGiveUpMs;
      switch (request->state) {
        case ResolveRequest::Resolved:
          result = ResolveRequest::Resolved;
          break;
        case ResolveRequest::Failed:
        case ResolveRequest::TimedOut:
          if (tooOld) request->state = ResolveRequest::TimedOut;
          result = request->state;
          break;
        default:
          if (tooOld) {
            request->state = ResolveRequest::TimedOut;
            result = ResolveRequest::TimedOut;
          } else if (request->state == ResolveRequest::RetryWait) {
            request->retryWaitMs += int(kTickMs);
            // The 30th waiting tick reaches 3000 ms and puts the request back in the worker's
            // queue.
            if (request->retryWaitMs >= kRetryWaitMs) {
              request->retryWaitMs = 0;
              request->state = ResolveRequest::Queued;
              m_shared->wake.notify_all();
            }
          }
          break;
      }
      // Marked before the sinks run, so a Resolve made from inside a sink opens a new request
      // instead of joining this one.
      if (result >= 0) request->notified = true;
    }
    // The lock is released by now; a sink that calls Resolve or CancelResolve would otherwise
    // block on it.
    if (result >= 0) Deliver(request, result);
  }
  m_ticking = false;
}

// The cache is updated before the sinks fire, so a sink that asks for the cached address already
// finds it.
void CHostResolver::Deliver(const std::shared_ptr<ResolveRequest>& request, int result) {
  const QByteArray addressWide =
      result == ResolveRequest::Resolved ? WideBytes(QString::fromLatin1(request->address)) : QByteArray();
  if (result == ResolveRequest::Resolved) {
    auto cached =
        std::find_if(m_cache.begin(), m_cache.end(), [&](const auto& e) { return e.first == request->hostWide; });
    if (cached != m_cache.end()) {
      cached->second = addressWide;
    } else {
      m_cache.emplace_back(request->hostWide, addressWide);
    }
  }
  const WORD port = result == ResolveRequest::Resolved ? request->port : WORD(0);
  request->sinks.Fire([&](IHostResolverSink* sink) {
    // Each sink gets buffers of its own, as it may keep or change them.
    const ComPtr<IBuffer> host = BufferOf(request->hostWide);
    const ComPtr<IBuffer> service = BufferOf(request->service);
    const ComPtr<IBuffer> address = result == ResolveRequest::Resolved ? BufferOf(addressWide) : nullptr;
    (void)sink->OnResolveResult(host.get(), service.get(), result, address.get(), port, request->cookie);
  });
  Forget(request);
}

void CHostResolver::Forget(const std::shared_ptr<ResolveRequest>& request) {
  request->sinks.Clear();
  std::lock_guard lock(m_shared->lock);
  // The worker may still hold the request through its own shared pointer; this only takes it off
  // the list.
  std::erase(m_shared->requests, request);
}

void CHostResolver::ShutDown() {
  if (m_stopped) return;
  // Set first, so a sink that calls Resolve while being told of the shutdown gets E_FAIL.
  m_stopped = true;
  (void)Timer::KillTimer(m_timerSink.get(), kTimerId);
  std::vector<std::shared_ptr<ResolveRequest>> left;
  {
    std::unique_lock lock(m_shared->lock);
    // Raised only for a running worker, which lowers it again as it ends.
    m_shared->stop = m_shared->workerRunning;
    m_shared->wake.notify_all();
    m_shared->ended.wait_for(lock, kStopWait, [&] { return !m_shared->workerRunning; });
    left = m_shared->requests;
    // Keeps a late worker answer from changing these requests and an outer tick from delivering
    // them twice.
    for (const auto& request : left) request->notified = true;
  }
  // A worker stuck in a lookup finishes it on its own; it holds the shared state.
  if (m_worker.joinable()) {
    bool ended = false;
    {
      std::lock_guard lock(m_shared->lock);
      ended = !m_shared->workerRunning;
    }
    // A std::thread destroyed while still joinable terminates the program, so it is either joined
    // or detached here.
    if (ended) {
      m_worker.join();
    } else {
      m_worker.detach();
    }
  }
  // Every caller still waiting hears that its lookup gave up.
  for (const auto& request : left) Deliver(request, ResolveRequest::TimedOut);
}

}  // namespace netsock
