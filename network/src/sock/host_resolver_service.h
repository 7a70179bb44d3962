// The host resolver service: one idle-priority worker thread looks host names up while
// requests wait; a 100 ms timer on the main thread delivers the results, retries temporary
// failures about every 3 seconds (twice at most) and gives up after 10 seconds. The address
// of every host resolved is kept.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>

#include "interfaces/host_resolver.h"
#include "network/sink_list.h"
#include "port/visibility.h"
#include "proto/component_object.h"

struct ITimerSink;

namespace netsock {

class ResolverTimerSink;

// One lookup and the callers waiting for it.
struct ResolveRequest {
  enum State { Resolved = 0, Failed = 1, RetryWait = 2, TimedOut = 3, Queued = 4 };

  DWORD cookie = 0;
  QByteArray hostWide;  // the caller's UTF-16 bytes
  QByteArray host;      // UTF-8
  QByteArray service;
  // Written by the worker while Queued, read by the main thread afterwards; under the lock.
  QByteArray address;
  WORD port = 0;
  int state = Queued;
  int retries = 0;
  // Main thread only.
  CCallbackSinkList<IHostResolverSink> sinks;
  bool notified = false;
  int retryWaitMs = 0;
  int ageMs = 0;
};

// What the worker shares with the resolver; the worker holds it too, so a worker that
// outlives a shut-down touches nothing that is gone.
struct ResolverShared {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable ended;
  std::vector<std::shared_ptr<ResolveRequest>> requests;
  bool workerRunning = false;
  bool stop = false;
};

class ZV_TEST_API CHostResolver : public CComponentObject<CHostResolver, DispatchStub<IHostResolver>, ClassInfoStub> {
 public:
  static constexpr UINT kTickMs = 100;
  static constexpr int kGiveUpMs = 10000;
  static constexpr int kRetryWaitMs = 3000;
  static constexpr int kMaxRetries = 2;

  CHostResolver();

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT Resolve(IBuffer* host, IBuffer* service, IHostResolverSink* sink, DWORD* cookie) override;
  HRESULT CancelResolve(IHostResolverSink* sink, DWORD cookie) override;
  HRESULT GetCachedAddress(IBuffer* host, IBuffer** address) override;

  HRESULT OnStop() override;

  // The timer's work, on the main thread.
  void OnTick();

 protected:
  ~CHostResolver() override;

 private:
  bool StartWorker();
  void ShutDown();
  void Deliver(const std::shared_ptr<ResolveRequest>& request, int result);
  void Forget(const std::shared_ptr<ResolveRequest>& request);

  std::shared_ptr<ResolverShared> m_shared = std::make_shared<ResolverShared>();
  std::thread m_worker;
  ComPtr<ResolverTimerSink> m_timerSink;
  bool m_stopped = false;
  bool m_ticking = false;
  std::vector<std::pair<QByteArray, QByteArray>> m_cache;  // UTF-16 host -> UTF-16 address
};

}  // namespace netsock
