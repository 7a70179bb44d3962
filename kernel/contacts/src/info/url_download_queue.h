// A queue of keyed HTTP file downloads on the main thread, one at a time. Equal keys are
// merged; each entry's sinks hear (-2, key, data with "FilePath") or (-3, key, null). The
// next entry starts through a posted call, so Enqueue returns before any download ends.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <QString>

#include "kernel/callback_sinks.h"
#include "shared/http_transfer.h"

struct ITimerSink;

namespace contacts {

class CQueuedUrlDownloader : private IHttpTransferSink {
 public:
  CQueuedUrlDownloader();
  // Queued and running entries are dropped; their sinks hear -3.
  ~CQueuedUrlDownloader() override;
  CQueuedUrlDownloader(const CQueuedUrlDownloader&) = delete;
  CQueuedUrlDownloader& operator=(const CQueuedUrlDownloader&) = delete;

  // S_OK when queued or joined; E_FAIL when the next start cannot be arranged.
  [[nodiscard]] HRESULT Enqueue(DWORD key, BOOL front, IKeyedSinkBase* sink);
  // Runs the next entry when none is running; called from the posted call.
  void StartNext();

 protected:
  // The address of a key's file; empty when it has none.
  virtual QString MakeUrl(DWORD key) = 0;

 private:
  struct Entry {
    DWORD key = 0;
    std::vector<ComPtr<IKeyedSinkBase>> sinks;
  };

  void OnComplete(CHttpTransfer* transfer, int resultCode) override;
  void Finish(Entry entry, LONG code, const QString& path);
  bool PostStart();

  std::deque<Entry> m_queue;
  std::unique_ptr<Entry> m_running;
  std::unique_ptr<CHttpTransfer> m_transfer;
  ComPtr<ITimerSink> m_poster;
};

}  // namespace contacts
