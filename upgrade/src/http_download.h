// One file fetched over HTTP(S) into a local path in up to five byte ranges, each on its own
// thread with "Range" requests into "<file>.tmp<i>", joined at the end. "<file>.con" keeps
// the state of a download the server answered with 206, so that a later call resumes it. A
// watchdog ends a segment that receives nothing for too long; cancelling is cooperative:
// each transfer stops at its next progress call.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QString>

#include "renewkit/module_info.h"
#include "segment_record.h"

namespace renewkit {

struct DownloadTiming {
  int retryPauseMs = 4000;
  int watchdogPeriodMs = 2000;
  long receiveLimitSeconds = 120;  // a transfer that receives nothing for this long fails
};

class CHttpDownload {
 public:
  CHttpDownload();
  CHttpDownload(const CHttpDownload&) = delete;
  CHttpDownload& operator=(const CHttpDownload&) = delete;
  ~CHttpDownload();

  // Fetches module.downAddress into module.localPath; sets the module's size and download
  // state (and install pending on success). A Cancel from another thread during the call
  // stops it.
  bool Download(CModuleInfo& module, int segments);
  void Cancel();

  // A further certificate authority to trust besides the system's.
  void SetCaFile(const QString& path) { m_caFile = path; }
  void SetTiming(const DownloadTiming& timing) { m_timing = timing; }

  // The curl error codes that are tried again after a pause.
  static bool IsRetryable(long error);
  // True for the errors of a server whose certificate or host name did not check out.
  static bool IsCertificateError(long error);
  // The transfer error of the last request that failed (0: none).
  long LastError() const { return m_lastError; }
  // Milliseconds a segment may go without data: 300 s, or 300 s per KiB of the total.
  static qint64 StallLimitMs(std::uint32_t total);
  // Prepares the record for `file`; exposed for tests of resume and staleness.
  bool Prepare(const QString& file, int segments, const QString& version, std::uint32_t total);
  const SegmentRecord& Record() const { return m_record; }
  bool Resuming() const { return m_resume; }

  // One request's context for the transfer call-backs.
  struct Transfer;
  // True when the transfer of `segment` (-1: the size query) is to stop.
  bool ShouldStop(int segment) const;

 private:
  struct Segment {
    std::atomic<bool> running{false};
    std::atomic<bool> abort{false};
    bool complete = false;
    qint64 stallMs = 0;
    std::uint32_t lastSeen = 0;
  };
  std::uint32_t QueryLength(long& error);
  std::uint32_t QueryLengthWithRetry();
  void LoadState(const QString& file);
  void SaveState();
  int SegmentWorker(int index, long& error);
  void Watchdog();
  bool Merge();
  void Configure(void* curl, Transfer& transfer) const;
  void Pause(int ms) const;

  QString m_url;
  QString m_file;
  QString m_caFile;
  DownloadTiming m_timing;
  std::atomic<bool> m_resumable{false};
  bool m_resume = false;
  std::atomic<bool> m_cancel{false};
  std::atomic<long> m_lastError{0};
  SegmentRecord m_record;
  std::array<Segment, SegmentRecord::kMaxSegments> m_segments;
  std::mutex m_stateLock;
  std::mutex m_stateFileLock;
  std::mutex m_doneLock;
  std::condition_variable m_done;
};

}  // namespace renewkit
