// A queue of keyed HTTP file downloads on the main thread, one transfer at a time. Requests
// for a key that is still waiting share one job; every requester hears (-2, key, data with
// "FilePath") or (-3, key, null). Processing starts through a posted call, so a run of Add
// calls leads to one processing pass. A subclass says which address belongs to a key.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "port/visibility.h"
#include "shared/http_transfer.h"
#include "shared/owner_sinks.h"

struct ITimerSink;

class ZV_TEST_API CHttpDownloadQueue : private IHttpTransferSink {
 public:
  CHttpDownloadQueue();
  // Jobs still waiting or running are dropped; their sinks hear -3 so no requester waits forever.
  ~CHttpDownloadQueue() override;
  CHttpDownloadQueue(const CHttpDownloadQueue&) = delete;
  CHttpDownloadQueue& operator=(const CHttpDownloadQueue&) = delete;

  // Joins the waiting job of `key` (taking the new flag) or queues a new one, at the front
  // when `flag` is non-zero. S_OK, or E_FAIL when processing cannot be scheduled.
  [[nodiscard]] HRESULT Add(DWORD key, DWORD flag, IUnknown* object, IKeyedSinkBase* sink);
  // Starts the front job; E_UNEXPECTED while one runs or when nothing is left to start.
  HRESULT ProcessNext();

 protected:
  // The address of a job's file; empty when there is nothing to fetch.
  virtual QString GetDownloadUrl(DWORD key, DWORD flag, IUnknown* object) = 0;

 private:
  struct Job {
    DWORD key = 0;
    DWORD flag = 0;
    ComPtr<IUnknown> object;
    std::vector<ComPtr<IKeyedSinkBase>> sinks;
  };

  void OnComplete(CHttpTransfer* transfer, int resultCode) override;
  void OnDownloadComplete(const QString& path, int error);
  static void Notify(const Job& job, LONG code, const QString& path);
  bool ScheduleProcessing();

  std::deque<Job> m_jobs;
  std::unique_ptr<Job> m_current;
  std::unique_ptr<CHttpTransfer> m_downloader;
  ComPtr<OwnerTimerSink<CHttpDownloadQueue>> m_wakeUp;
  const UINT m_wakeUpId;
};
