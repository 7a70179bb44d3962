/*
 * Downloads one module over HTTP in parallel byte ranges with libcurl and joins the parts.
 * Download asks for the length, Prepare lays out the ranges or takes up a saved state, and one
 * SegmentWorker thread per segment fills its own `.tmp` file. Meanwhile the calling thread waits
 * and runs Watchdog, and at the end Merge joins the parts. Workers update their byte counts in
 * m_record under m_stateLock; m_stateFileLock guards the `.con` state file and m_doneLock the end
 * of the workers. Cancel and Watchdog only set flags, which curl's progress callback reads to stop
 * a transfer.
 */
#include "http_download.h"

#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>

#include "text_paths.h"
#include "upgrade_log.h"

namespace renewkit {

namespace {

constexpr qsizetype kMaxVersion = 99;
constexpr qsizetype kMaxPath = 259;
// Counts all tries of the size query, whereas kSegmentRetries counts those after the first, so a
// segment gets up to five.
constexpr int kQueryAttempts = 4;
constexpr int kSegmentRetries = 4;

// The errors of a broken or slow connection; everything else fails at once.
constexpr long kRetryable[] = {CURLE_OPERATION_TIMEDOUT, CURLE_RECV_ERROR, CURLE_SEND_ERROR, CURLE_GOT_NOTHING,
                               CURLE_PARTIAL_FILE};

// curl's global setup must come before its other calls and run once, however many downloaders are
// constructed.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address with a scheme, when it is an http or https address with a host.
std::optional<QString> ParseUrl(const QString& address) {
  for (const QString& candidate : {address, QStringLiteral("http://") + address}) {
    const QUrl url(candidate, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https")) return candidate;
  }
  return std::nullopt;
}

// The empty line that closes the headers, ended by CR LF or by a bare LF.
bool EndOfHeaders(const char* line, size_t length) {
  return (length == 2 && line[0] == '\r' && line[1] == '\n') || (length == 1 && line[0] == '\n');
}

}  // namespace

// The context curl's callbacks get for one try. SegmentWorker makes a new one for each retry, so
// status, result and `full` start clean.
struct CHttpDownload::Transfer {
  CHttpDownload* owner = nullptr;
  CURL* curl = nullptr;
  int segment = -1;  // -1: the size query
  QFile* file = nullptr;
  std::uint32_t begin = 0;
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
  long status = 0;
  qint64 contentLength = -1;
  int result = 0;     // -2: the answer's status refused its body
  bool full = false;  // the segment holds all its bytes; the rest of the body is not ours

  // Decides from the status whether the body is taken; false stops the transfer.
  bool AcceptHeaders() {
    (void)curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Returning false here ends the size query before its body; the length stays -1 when the
    // server gave none.
    if (segment < 0) {
      curl_off_t size = -1;
      (void)curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
      contentLength = size;
      return false;  // only the headers are wanted
    }
    // A 206 shows that the server honours ranges; until one arrives, SaveState writes nothing.
    if (status == 206) owner->m_resumable = true;
    // Any other status ends the segment without a retry, because -2 is set while the curl error
    // stays 0.
    if (status != 200 && status != 206) {
      result = -2;
      return false;
    }
    // Only the first segment can use such a body. If it was resuming, it starts again at byte 0,
    // and the count and the file must be reset together.
    if (status == 200 && begin + offset > 0) {
      // The server ignored the range: the body is the whole file from its first byte.
      if (begin != 0) {
        result = -2;
        return false;
      }
      const std::lock_guard guard(owner->m_stateLock);
      owner->m_record.received[static_cast<std::size_t>(segment)] = 0;
      offset = 0;
      (void)file->resize(0);
      (void)file->seek(0);
    }
    // Called after the guard above is released, since SaveState takes m_stateLock itself.
    owner->SaveState();
    return true;
  }

  // Returning less than `size` makes curl stop with a write error, and `full` tells the worker
  // that this was intended. With length 100, 90 bytes received and 30 arriving, 10 are written and
  // 0 is returned.
  size_t Write(const char* data, size_t size) {
    auto& received = owner->m_record.received[static_cast<std::size_t>(segment)];
    std::uint32_t room = 0;
    {
      const std::lock_guard guard(owner->m_stateLock);
      room = length - received;
    }
    const size_t taken = std::min<size_t>(size, room);
    // A failed file write also returns 0 but leaves `full` false, so the worker treats it as an
    // error. Bytes are counted only once written.
    if (taken > 0 && file->write(data, static_cast<qint64>(taken)) != static_cast<qint64>(taken)) return 0;
    {
      const std::lock_guard guard(owner->m_stateLock);
      received += static_cast<std::uint32_t>(taken);
    }
    if (taken < size) {
      full = true;
      return 0;
    }
    return size;
  }
};

namespace {

size_t OnHeader(char* line, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<CHttpDownload::Transfer*>(context);
  const size_t length = size * count;
  if (EndOfHeaders(line, length) && !transfer->AcceptHeaders()) return 0;
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<CHttpDownload::Transfer*>(context);
  if (transfer->segment < 0) return 0;
  return transfer->Write(data, size * count);
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

}  // namespace

CHttpDownload::CHttpDownload() { InitCurlOnce(); }
CHttpDownload::~CHttpDownload() = default;

bool CHttpDownload::IsRetryable(long error) {
  return std::find(std::begin(kRetryable), std::end(kRetryable), error) != std::end(kRetryable);
}

bool CHttpDownload::IsCertificateError(long error) {
  return error == CURLE_PEER_FAILED_VERIFICATION || error == CURLE_SSL_CACERT_BADFILE ||
         error == CURLE_SSL_CONNECT_ERROR;
}

// The limit grows with the whole file's size, not the segment's: up to 1024 bytes give 300000 ms,
// and 2048 bytes give 2 * 5 * 60 * 1000 = 600000 ms.
qint64 CHttpDownload::StallLimitMs(std::uint32_t total) {
  if (total <= 1024) return 300000;
  return static_cast<qint64>(static_cast<double>(total) / 1024.0 * 5 * 60 * 1000);
}

void CHttpDownload::Pause(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// curl keeps the address of `transfer`, so it must live until the transfer is over; option strings
// are copied, so the local byte arrays may go. The low speed options turn a silent connection into
// a timeout, which is retryable, and the progress callback runs only because NOPROGRESS is 0.
void CHttpDownload::Configure(void* handle, Transfer& transfer) const {
  CURL* curl = static_cast<CURL*>(handle);
  transfer.curl = curl;
  const QByteArray url = m_url.toUtf8();
  (void)curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  (void)curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  (void)curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  (void)curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  (void)curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_timing.receiveLimitSeconds);
  (void)curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  (void)curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  (void)curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  (void)curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  (void)curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  (void)curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  (void)curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // CAINFO takes the place of curl's default bundle, so the system's certificate folder is named
  // as well to keep ordinary servers verifiable.
  if (!m_caFile.isEmpty()) {
    const QByteArray ca = m_caFile.toLocal8Bit();
    (void)curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    (void)curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
}

namespace {

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<CHttpDownload::Transfer*>(context);
  // A non-zero result makes curl abort with an error outside kRetryable, so a stopped transfer is
  // not tried again.
  return transfer->owner->ShouldStop(transfer->segment) ? 1 : 0;
}

}  // namespace

bool CHttpDownload::ShouldStop(int segment) const {
  if (m_cancel) return true;
  // The size query has segment -1 and heeds only the cancel flag.
  return segment >= 0 && m_segments[static_cast<std::size_t>(segment)].abort;
}

// Makes an ordinary request that AcceptHeaders stops after the headers. `error` is set only for a
// curl failure; a refusing status gives 0 with no error.
std::uint32_t CHttpDownload::QueryLength(long& error) {
  error = 0;
  Transfer transfer;
  transfer.owner = this;
  CURL* curl = curl_easy_init();
  Configure(curl, transfer);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  const QString object = QUrl(m_url).path();
  // Stopping after the headers ends the transfer with a write error; that is the answer.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && transfer.status != 0)) {
    error = rc;
    m_lastError = rc;
    Log(QStringLiteral("模块(%1)大小请求异常！errcode(%2)").arg(object, QString::number(error)));
    return 0;
  }
  if (transfer.status == 404) {
    Log(QStringLiteral("请求模块(%1)大小返回 %2， 模块未找到！").arg(object, QString::number(transfer.status)));
  }
  // Lengths are held in 32 bits, so an unknown length or one above UINT32_MAX is reported as 0,
  // like a failure.
  if (transfer.status != 200 || transfer.contentLength < 0 || transfer.contentLength > UINT32_MAX) return 0;
  return static_cast<std::uint32_t>(transfer.contentLength);
}

std::uint32_t CHttpDownload::QueryLengthWithRetry() {
  std::uint32_t size = 0;
  for (int attempt = 1; attempt <= kQueryAttempts; ++attempt) {
    long error = 0;
    size = QueryLength(error);
    // No error also ends the loop, so a 404 is asked for only once.
    if (!IsRetryable(error) || m_cancel) break;
    Pause(m_timing.retryPauseMs);
    Log(QStringLiteral("warning: _GetFileLength retry!(times %1 err %2)").arg(attempt).arg(error));
  }
  return size;
}

// Without a readable `.con` file the download starts afresh. Otherwise the sizes of the part files
// replace the saved counts, because bytes written after the last save are in the files but not in
// the record.
void CHttpDownload::LoadState(const QString& file) {
  QFile state(file + QStringLiteral(".con"));
  std::optional<SegmentRecord> loaded;
  if (state.open(QIODevice::ReadOnly)) loaded = SegmentRecord::Decode(state.read(SegmentRecord::kSize));
  if (!loaded) {
    m_record = SegmentRecord();
    m_resume = false;
    return;
  }
  for (std::uint32_t i = 0; i < loaded->count; ++i) {
    const QFileInfo part(file + QStringLiteral(".tmp%1").arg(i));
    if (part.exists()) loaded->received[i] = static_cast<std::uint32_t>(std::min<qint64>(part.size(), UINT32_MAX));
  }
  m_record = *loaded;
  m_resume = true;
}

// Fails only when a fresh start has no known length; a resumed download can go on with the length
// in its saved state.
bool CHttpDownload::Prepare(const QString& file, int segments, const QString& version, std::uint32_t total) {
  m_resumable = false;
  m_resume = false;
  m_file = file;
  LoadState(file);
  if (m_resume) {
    const bool otherVersion =
        !version.isEmpty() && QString::fromLocal8Bit(m_record.version).compare(version, Qt::CaseInsensitive) != 0;
    // A total of 0 means the length is unknown, which is no reason to drop the saved state.
    const bool otherTotal = total != 0 && total != m_record.total;
    // A state of another segment count describes other ranges: it cannot be continued.
    const bool otherCount = static_cast<std::uint32_t>(segments) != m_record.count;
    if (otherVersion || otherTotal || otherCount) {
      (void)QFile::remove(file + QStringLiteral(".tmp0"));
      // Other old parts need no removal here: with m_resume off, each worker empties its own file.
      m_record = SegmentRecord();
      m_resume = false;
    }
  }
  if (!m_resume) {
    m_record.total = total;
    m_record.path = file.toLocal8Bit().left(kMaxPath);
    if (total == 0) return false;
    if (!version.isEmpty()) m_record.version = version.toLocal8Bit().left(kMaxVersion);
    if (segments > 0) m_record.count = static_cast<std::uint32_t>(std::min(segments, SegmentRecord::kMaxSegments));
    // More segments than bytes would leave empty ranges.
    m_record.count = std::min(m_record.count, total);
    m_record.Split(m_record.count);
  }
  for (std::uint32_t i = 0; i < m_record.count; ++i) {
    Segment& segment = m_segments[i];
    // Reset before any worker starts. lastSeen begins at the resumed count, so old bytes do not
    // pass for new progress.
    segment.complete = false;
    segment.abort = false;
    segment.stallMs = 0;
    segment.lastSeen = m_record.received[i];
  }
  return true;
}

// Copies the record under m_stateLock and writes it after releasing that lock, so slow disk work
// does not hold up the other segments. The file lock is taken first; callers must hold neither.
void CHttpDownload::SaveState() {
  if (!m_resumable) return;
  const std::lock_guard fileGuard(m_stateFileLock);
  SegmentRecord copy;
  {
    const std::lock_guard guard(m_stateLock);
    copy = m_record;
  }
  copy.saved = true;
  QFile state(m_file + QStringLiteral(".con"));
  (void)state.remove();
  if (state.open(QIODevice::WriteOnly)) (void)state.write(copy.Encode());
}

// Returns 0, -1 when the part file cannot be opened, -2 for a refused status, or curl's error.
// Download ignores this value and judges by `complete`.
int CHttpDownload::SegmentWorker(int index, long& error) {
  const auto i = static_cast<std::size_t>(index);
  Segment& segment = m_segments[i];
  const std::uint32_t begin = m_record.first[i];
  // Both ends of a range are inclusive: 100 to 199 is 100 bytes.
  const std::uint32_t length = m_record.last[i] - begin + 1;
  QFile file(m_file + QStringLiteral(".tmp%1").arg(index));
  if (!file.open(QIODevice::ReadWrite)) return -1;
  std::uint32_t offset = 0;
  // A part that is already whole needs no request.
  if (m_resume && file.size() == length) {
    segment.complete = true;
    return 0;
  }
  // Continues only where the count and the file agree; otherwise the segment starts again from an
  // empty file.
  if (m_resume && m_record.received[i] == file.size()) {
    offset = m_record.received[i];
  } else {
    const std::lock_guard guard(m_stateLock);
    m_record.received[i] = 0;
    (void)file.resize(0);
  }
  (void)file.seek(offset);
  const QString object = QUrl(m_url).path();
  QElapsedTimer elapsed;
  elapsed.start();
  int result = 0;
  for (int retries = 0;; ++retries) {
    result = 0;
    error = 0;
    Transfer transfer;
    transfer.owner = this;
    transfer.segment = index;
    transfer.file = &file;
    transfer.begin = begin;
    transfer.length = length;
    transfer.offset = offset;
    CURL* curl = curl_easy_init();
    Configure(curl, transfer);
    // Begin 1000, length 500 and offset 200 ask for 1200-1499.
    const QByteArray range = QByteArray::number(begin + offset) + '-' + QByteArray::number(begin + length - 1);
    (void)curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (transfer.result != 0) {
      result = transfer.result;
    } else if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && transfer.full)) {
      result = rc;
      error = rc;
      m_lastError = rc;
      Log(QStringLiteral("下载 %1， 段 %2， 异常error %3， 用时 %4 mm， 已下载 %5 byte。")
              .arg(object, QString::number(index), QString::number(error), QString::number(elapsed.elapsed()),
                   QString::number(m_record.received[i])));
    }
    if (retries == kSegmentRetries || !IsRetryable(error) || ShouldStop(index)) break;
    Pause(m_timing.retryPauseMs);
    Log(QStringLiteral("warning: Download retry!(times %1 err %2)").arg(retries + 1).arg(error));
    {
      const std::lock_guard guard(m_stateLock);
      // Read again for each retry, since the failed try may have added bytes or set the count back
      // to 0; the file position then follows it.
      offset = m_record.received[i];
    }
    (void)file.seek(offset);
  }
  // A transfer without an error can still be short, so both the count and the file must reach the
  // full length.
  const bool whole = m_record.received[i] == length && file.size() == length;
  if (result == 0 && !ShouldStop(index) && whole) {
    segment.complete = true;
  } else {
    Log(QStringLiteral("下载请求 %1， 段%2， 终止error %3， 用时 %4mm，\n 已下载 %5 byte，异常err %6， 手工取消 %7。")
            .arg(object, QString::number(index), QString::number(result), QString::number(elapsed.elapsed()),
                 QString::number(m_record.received[i]), QString::number(error), QString::number(m_cancel ? 1 : 0)));
    segment.complete = false;
  }
  return result;
}

// Runs on the thread inside Download each time a wait times out, so one call stands for one
// watchdog period. New bytes clear the stall time; past the limit the abort flag makes the
// progress callback end that segment.
void CHttpDownload::Watchdog() {
  const qint64 limit = StallLimitMs(m_record.total);
  for (std::uint32_t i = 0; i < m_record.count; ++i) {
    Segment& segment = m_segments[i];
    if (!segment.running) continue;
    std::uint32_t received = 0;
    {
      const std::lock_guard guard(m_stateLock);
      received = m_record.received[i];
    }
    if (received != segment.lastSeen) {
      segment.lastSeen = received;
      segment.stallMs = 0;
      continue;
    }
    segment.stallMs += m_timing.watchdogPeriodMs;
    if (segment.stallMs > limit && !segment.abort) {
      Log(QStringLiteral("下载段 %1 太久没有响应，强行结束！").arg(i));
      segment.abort = true;
    }
  }
}

// Copies the first part and appends the others in order, deleting each one once appended; `.tmp0`
// stays. The old target goes first because QFile::copy does not overwrite.
bool CHttpDownload::Merge() {
  (void)QFile::remove(m_file);
  if (!QFile::copy(m_file + QStringLiteral(".tmp0"), m_file)) return false;
  if (m_record.count <= 1) return true;
  QFile out(m_file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  for (std::uint32_t i = 1; i < m_record.count; ++i) {
    QFile part(m_file + QStringLiteral(".tmp%1").arg(i));
    // Each range holds at least one byte, so an empty part means the download is not whole.
    if (!part.open(QIODevice::ReadOnly) || part.size() == 0) return false;
    const QByteArray bytes = part.readAll();
    if (out.write(bytes) != bytes.size()) return false;
    part.close();
    (void)part.remove();
  }
  return true;
}

bool CHttpDownload::Download(CModuleInfo& module, int segments) {
  const std::optional<QString> url = ParseUrl(module.downAddress);
  if (!url) {
    Log(QStringLiteral("URL解析错误！－ %1").arg(module.downAddress));
    return false;
  }
  m_url = *url;
  m_lastError = 0;
  // A cancel that comes while the size is asked for still stops this download.
  m_cancel = false;
  const std::uint32_t size = QueryLengthWithRetry();
  module.size = static_cast<qint32>(size);
  // This return and the one for a bad address leave downloadState as it was.
  if (!Prepare(ToDiskPath(module.localPath), segments, module.version, size)) return false;
  QElapsedTimer elapsed;
  elapsed.start();
  std::vector<std::thread> threads;
  // Set here rather than in the threads, or the wait below could find none running before they had
  // started.
  for (std::uint32_t i = 0; i < m_record.count; ++i) m_segments[i].running = true;
  for (std::uint32_t i = 0; i < m_record.count; ++i) {
    threads.emplace_back([this, i] {
      long error = 0;
      (void)SegmentWorker(static_cast<int>(i), error);
      const std::lock_guard guard(m_doneLock);
      // Cleared under the lock the waiter holds while checking, so the notification cannot fall
      // between its check and its sleep.
      m_segments[i].running = false;
      m_done.notify_all();
    });
  }
  const auto anyRunning = [&] {
    return std::any_of(m_segments.begin(), m_segments.begin() + m_record.count,
                       [](const Segment& s) { return s.running.load(); });
  };
  {
    std::unique_lock lock(m_doneLock);
    while (anyRunning()) {
      // False means the period passed with a worker still running, which is when the watchdog
      // looks.
      if (!m_done.wait_for(lock, std::chrono::milliseconds(m_timing.watchdogPeriodMs), [&] { return !anyRunning(); })) {
        Watchdog();
      }
    }
  }
  // Joining before `complete` is read ensures the workers' last writes are visible here.
  for (std::thread& thread : threads) thread.join();
  const bool complete =
      std::all_of(m_segments.begin(), m_segments.begin() + m_record.count, [](const Segment& s) { return s.complete; });
  // The joined file must be exactly as long as the server said.
  if (complete && Merge() && QFileInfo(m_file).size() == m_record.total) {
    // The size query may have given 0 for a resumed download; the record holds the real total.
    module.size = static_cast<qint32>(m_record.total);
    module.downloadState = static_cast<qint32>(DownloadState::kDownloaded);
    module.installPending = 1;
    Log(QStringLiteral("模块 %1 下载成功！ 用时： %2mm 大小：%3byte")
            .arg(module.name, QString::number(elapsed.elapsed()), QString::number(size)));
    return true;
  }
  if (m_cancel) {
    module.downloadState = static_cast<qint32>(DownloadState::kCancelled);
    Log(QStringLiteral("模块 %1 下载终止！用时： %2mm 大小：%3byte")
            .arg(module.name, QString::number(elapsed.elapsed()), QString::number(size)));
  } else {
    module.downloadState = static_cast<qint32>(DownloadState::kFailed);
    Log(QStringLiteral("模块 %1 下载失败！用时： %2mm 大小：%3byte")
            .arg(module.name, QString::number(elapsed.elapsed()), QString::number(size)));
  }
  return false;
}

// Returns at once; Download comes back only after its workers have noticed the flag. Download
// clears it at its start, so a cancel made before that has no effect.
void CHttpDownload::Cancel() { m_cancel = true; }

}  // namespace renewkit
