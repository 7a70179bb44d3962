// One download on a worker thread over libcurl. Each attempt sends one request and acts on
// the status as the transfer rules say; the worker stops cooperatively (curl's progress
// call-back asks it about once a second, and the write call-back on every block).
#include "shared/http_transfer.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include "curl_api.h"
#include "http_notify_window.h"
#include "shared/buffer.h"
#include "shared/path_util.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

// Caps requests over a whole transfer. A redirect resets the count per URL but not this one, so a
// redirect loop ends after nine requests.
constexpr int kMaxTotalAttempts = 9;
constexpr long kReadChunk = 32768;
// 512 KiB, or sixteen full read blocks of 32 KiB; the block that would go beyond it causes a write
// to disk first.
constexpr qsizetype kWriteBuffer = 524288;
constexpr INT64 kMaxFileSize = INT64(1) << 32;
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";

std::mutex g_proxyMutex;
HttpProxySettings g_proxy;
std::atomic<DWORD> g_nextTransferId{0};

// Run tries again after NextAttempt and Reconnect; the other outcomes end the transfer.
enum class Outcome { Done, NextAttempt, Reconnect, Exhausted, HttpError, Stopped };

// The C locale gives the English day and month names HTTP demands, whatever the user's language.
// The fixed "GMT" is right only because the time is converted to UTC first.
QString HttpDate(const QDateTime& time) {
  return QLocale::c().toString(time.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss"_s) + u" GMT"_s;
}

}  // namespace

// The empty bodies let an observer override just the events it cares about.
IHttpTransferSink::~IHttpTransferSink() = default;
void IHttpTransferSink::OnHost(CHttpTransfer*, const QString&) {}
void IHttpTransferSink::OnHeaders(CHttpTransfer*) {}
void IHttpTransferSink::OnBegin(CHttpTransfer*, INT64, INT64) {}
void IHttpTransferSink::OnProgress(CHttpTransfer*, INT64, INT64) {}
void IHttpTransferSink::OnRedirect(CHttpTransfer*, const QString&) {}
void IHttpTransferSink::OnError(CHttpTransfer*, int) {}

void SetHttpProxySettings(const HttpProxySettings& settings) {
  std::lock_guard lock(g_proxyMutex);
  g_proxy = settings;
}

HttpProxySettings GetHttpProxySettings() {
  // Returns a copy, so an attempt works with a host, port and login that belong together even if
  // the settings change meanwhile.
  std::lock_guard lock(g_proxyMutex);
  return g_proxy;
}

// State shared by the public object and its worker thread. The setters write the settings without
// taking the mutex, so they must be called while no worker is running.
struct CHttpTransfer::Impl {
  // Settings.
  bool post = false;
  QString referrer;
  QString extraHeaders;
  int retryLimit = 3;
  bool trustLength = true;
  bool allowRestart = true;
  bool utf8Headers = false;
  DWORD mask = 63;
  QString tempFolder;
  IHttpTransferSink* sink = nullptr;

  // The running transfer. The worker writes these; other threads read them under `mutex`.
  mutable std::mutex mutex;
  DWORD id = 0;
  bool registered = false;
  QString url;
  QString path;
  QDateTime ifModifiedSince;
  int status = 0;  // 0 running, 2 done, 3 failed
  int code = 0;
  int httpStatus = 0;
  QString responseHeaders;
  QString remoteName;
  QDateTime lastModified;
  std::thread worker;
  // Atomic because curl's callbacks poll it on the worker without taking the mutex.
  std::atomic<bool> stopRequested{false};
  const CurlApi* api = nullptr;  // worker only

  // Per attempt, worker only.
  struct Attempt {
    Impl* impl = nullptr;
    CURL* curl = nullptr;
    QFile* file = nullptr;
    INT64 offset = 0;
    // Counts from the start of the file, so a resumed attempt begins at `offset` and not at 0.
    INT64 received = 0;
    // Expected size of the whole file, or -1 when unknown.
    INT64 total = -1;
    QByteArray rawHeaders;
    QByteArray pending;  // write buffer
    bool headersDone = false;
    bool acceptBody = false;
    bool writeFailed = false;
    // Set when the headers or a failed write have already settled the attempt; while empty, the
    // result depends on how the body ends.
    std::optional<Outcome> decided;
  };
  int perUrl = 0;
  int totalAttempts = 0;
  bool saw416 = false;

  // A bit of 0 bypasses the mask. Without a registered sink Post finds no entry and the event is
  // dropped.
  void Notify(DWORD bit, HttpEvent event) {
    if (bit != 0 && !(mask & bit)) return;
    HttpNotifyWindow::Post(id, std::move(event));
  }
  void SetResult(int newStatus, int newCode) {
    std::lock_guard lock(mutex);
    status = newStatus;
    code = newCode;
  }
  QString CurrentUrl() const {
    std::lock_guard lock(mutex);
    return url;
  }

  // The worker is joined first, so it can post nothing after Unregister has thrown away the queued
  // events. Joining is possible even from inside an observer call, since the worker only posts
  // messages and does not wait for them to be handled. With a sink registered, this has to run on
  // the notify window's thread, as Unregister requires.
  void Stop() {
    stopRequested = true;
    if (worker.joinable()) worker.join();
    // Cleared for the next start, whose worker would otherwise quit before its first request.
    stopRequested = false;
    if (registered) {
      HttpNotifyWindow::Unregister(id);
      registered = false;
    }
  }

  void Run();
  Outcome TryOnce(CURL* curl);
  void OnHeadersComplete(Attempt& a, CURL* curl);
  bool Flush(Attempt& a);

  static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
  static size_t WriteCallback(char* data, size_t size, size_t count, void* user);
  static int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

void CHttpTransfer::Impl::Run() {
  api = LoadCurl();
  perUrl = 0;
  totalAttempts = 0;
  saw416 = false;
  CURL* curl = api ? api->easy_init() : nullptr;
  // This starting value also covers a missing library: the loop is skipped and the transfer ends
  // as failed.
  Outcome outcome = Outcome::Stopped;
  while (curl && !stopRequested) {
    // One handle serves all attempts; curl_easy_reset clears its options but keeps open
    // connections for reuse.
    outcome = TryOnce(curl);
    if (outcome != Outcome::NextAttempt && outcome != Outcome::Reconnect) break;
  }
  if (curl) api->easy_cleanup(curl);
  if (stopRequested) outcome = Outcome::Stopped;
  // Extra headers last for one transfer and must be set again before the next.
  extraHeaders.clear();
  int finalCode;
  {
    std::lock_guard lock(mutex);
    if (outcome != Outcome::Done) {
      status = 3;
      // A more exact code left by an earlier attempt is kept. If the last permitted attempt broke
      // off, observers get HTTP_RESULT_INCOMPLETE and not the general failure.
      if (code == HTTP_RESULT_OK) code = HTTP_RESULT_FAILED;
    }
    finalCode = code;
  }
  // A failure is reported twice, first as an error and then as completion, so OnComplete marks the
  // end in either case.
  if (outcome != Outcome::Done) Notify(HTTP_NOTIFY_ERROR, {WM_HTTP_ERROR, finalCode, 0, {}});
  Notify(HTTP_NOTIFY_COMPLETE, {WM_HTTP_COMPLETE, finalCode, 0, {}});
}

// Sends one request and turns its course into an Outcome. The callbacks do most of the work while
// easy_perform blocks: OnHeadersComplete judges the status and WriteCallback stores the body.
Outcome CHttpTransfer::Impl::TryOnce(CURL* curl) {
  const QUrl target(CurrentUrl());
  Notify(HTTP_NOTIFY_HOST, {WM_HTTP_HOST, 0, 0, target.host()});
  // With a limit of 3, calls one to three send a request and the fourth returns Exhausted. The
  // total is raised only if the limit per URL still allows an attempt.
  if (++perUrl > retryLimit || ++totalAttempts > kMaxTotalAttempts) return Outcome::Exhausted;

  QFile file(path);
  // ReadWrite creates the file if needed but does not truncate it, so bytes from an earlier
  // attempt are there to resume from.
  if (!file.open(QIODevice::ReadWrite)) {
    SetResult(3, HTTP_RESULT_FILE_ERROR);
    return Outcome::Reconnect;
  }
  const INT64 size = file.size();
  if (size >= kMaxFileSize) return Outcome::Reconnect;

  Attempt a;
  a.impl = this;
  a.curl = curl;
  a.file = &file;
  // With 1000 bytes on disk the request asks for "bytes=1000-". A conditional request, or one
  // after status 416, asks for the whole file instead.
  a.offset = (ifModifiedSince.isValid() || saw416) ? 0 : size;

  api->easy_reset(curl);
  const QByteArray urlBytes = target.toEncoded();
  api->easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed in OnHeadersComplete, which has to store the new URL, reset the count
  // and tell the observer.
  api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api->easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  api->easy_setopt(curl, CURLOPT_BUFFERSIZE, kReadChunk);
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (post) {
    api->easy_setopt(curl, CURLOPT_POST, 1L);
    api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  }
  curl_slist* headers = nullptr;
  // curl copies each line into the list, so temporary strings will do. The list itself is not
  // copied and must live until easy_perform has returned.
  auto addHeader = [&](const QByteArray& line) { headers = api->slist_append(headers, line.constData()); };
  addHeader("Accept: */*");
  addHeader("Pragma: no-cache");
  addHeader("Cache-Control: no-cache");
  if (!referrer.isEmpty()) addHeader("Referer: " + referrer.toUtf8());
  if (a.offset > 0) addHeader("Range: bytes=" + QByteArray::number(a.offset) + '-');
  for (const QString& line : extraHeaders.split(u"\r\n"_s, Qt::SkipEmptyParts)) addHeader(line.toUtf8());
  if (ifModifiedSince.isValid()) addHeader("If-Modified-Since: " + HttpDate(ifModifiedSince).toLatin1());
  api->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  const HttpProxySettings proxy = GetHttpProxySettings();
  QByteArray proxyAddress, proxyUser, proxyPassword;
  if (proxy.accessType == 1) {
    api->easy_setopt(curl, CURLOPT_PROXY, "");
  } else if (proxy.accessType == 3) {
    proxyAddress = u"%1:%2"_s.arg(proxy.host, QString::number(proxy.port)).toUtf8();
    api->easy_setopt(curl, CURLOPT_PROXY, proxyAddress.constData());
  }
  if (proxy.accessType != 1 && !proxy.userName.isEmpty()) {
    proxyUser = proxy.userName.toUtf8();
    proxyPassword = proxy.password.toUtf8();
    api->easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
    api->easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
  }

  api->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::HeaderCallback);
  // The attempt lives on this stack frame, which is enough because easy_perform returns only after
  // the last callback.
  api->easy_setopt(curl, CURLOPT_HEADERDATA, &a);
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::WriteCallback);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, &a);
  // Progress is off by default, and then curl would not call the function that notices a stop
  // request.
  api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::ProgressCallback);
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, this);

  const CURLcode result = api->easy_perform(curl);
  api->slist_free_all(headers);

  if (stopRequested) return Outcome::Stopped;
  // Checked before `result`, because a callback that ends the attempt early makes curl report an
  // error as well.
  if (a.decided) return *a.decided;
  if (!a.acceptBody) return Outcome::Reconnect;  // no usable response
  // Writes the last part of the body, which can still be waiting in the buffer. This happens
  // before the check for errors, so that even a broken transfer leaves its bytes for the next
  // attempt to resume from.
  if (!Flush(a)) return Outcome::NextAttempt;
  if (result != CURLE_OK) {
    SetResult(3, HTTP_RESULT_INCOMPLETE);
    return Outcome::NextAttempt;
  }
  // An unknown size is accepted as complete once curl reports success. With 1000 bytes expected
  // and 600 received, the transfer is incomplete and the next attempt asks for "bytes=600-".
  if (a.total < 0 || a.total == a.received) {
    SetResult(2, HTTP_RESULT_OK);
    return Outcome::Done;
  }
  // The body broke off: the next attempt resumes with a range.
  SetResult(3, HTTP_RESULT_INCOMPLETE);
  return Outcome::NextAttempt;
}

// Runs inside the header callback, before any body arrives. It publishes the header fields, then
// either prepares the file for the body or sets `decided`, and WriteCallback and TryOnce act on
// that.
void CHttpTransfer::Impl::OnHeadersComplete(Attempt& a, CURL* curl) {
  long statusCode = 500;
  if (api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statusCode) != CURLE_OK) statusCode = 500;

  QString text;
  if (utf8Headers)
    text = StrUtil::Utf8ToWide(a.rawHeaders);
  else
    (void)StrUtil::AnsiToWide(text, a.rawHeaders);
  INT64 contentLength = -1;
  QString disposition, location;
  QDateTime modified;
  for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u':');
    // Also skips the status line when it has no colon, as in "HTTP/1.1 200 OK".
    if (colon <= 0) continue;
    const QString name = line.left(colon).trimmed().toLower();
    const QString value = line.mid(colon + 1).trimmed();
    if (name == u"content-length"_s) {
      INT64 n = 0;
      // A malformed or negative length leaves the size unknown.
      if (StrUtil::StrToInt64W(value, n) && n >= 0) contentLength = n;
    } else if (name == u"content-disposition"_s) {
      disposition = value;
    } else if (name == u"location"_s) {
      location = value;
    } else if (name == u"last-modified"_s) {
      modified =
          QLocale::c().toDateTime(value.chopped(value.endsWith(u" GMT"_s) ? 4 : 0), u"ddd, dd MMM yyyy hh:mm:ss"_s);
      // The text was parsed without its zone, so the result counts as local time; this relabels
      // the same clock time as UTC without shifting it.
      modified.setTimeSpec(Qt::UTC);
    }
  }
  // Turns off the completeness check in TryOnce for servers that report wrong lengths.
  if (!trustLength) contentLength = -1;

  // The remote name is only ever a plain file name.
  QString name;
  const qsizetype firstQuote = disposition.indexOf(u'"');
  const qsizetype lastQuote = disposition.lastIndexOf(u'"');
  // A header such as attachment; filename="a.zip" gives a.zip; without a quoted part the last
  // piece of the URL path is used. A name that fails the check below is reported as empty.
  if (firstQuote >= 0 && lastQuote > firstQuote)
    name = disposition.mid(firstQuote + 1, lastQuote - firstQuote - 1);
  else
    name = PathUtil::GetFileName(QUrl(CurrentUrl()).path());
  if (!PathUtil::IsValidFileName(name)) name.clear();

  {
    // Stored before the notification, so an observer can read these values from within OnHeaders.
    std::lock_guard lock(mutex);
    httpStatus = int(statusCode);
    responseHeaders = text;
    remoteName = name;
    lastModified = modified;
  }
  Notify(HTTP_NOTIFY_HEADERS, {WM_HTTP_HEADERS, 0, 0, {}});

  auto startBody = [&](INT64 from, INT64 total) {
    // Cuts the file to the starting point: 0 discards old content, while the resume offset keeps
    // it. The seek is needed because a newly opened file is positioned at 0.
    if (!a.file->resize(from) || !a.file->seek(from)) {
      SetResult(3, HTTP_RESULT_FILE_ERROR);
      a.decided = Outcome::NextAttempt;
      return;
    }
    a.received = from;
    a.total = total;
    a.acceptBody = true;
    Notify(HTTP_NOTIFY_BEGIN, {WM_HTTP_BEGIN, from, total, {}});
  };

  switch (statusCode) {
    case 200:
      // A 200 in reply to a range request means the server is sending the whole file. Unless
      // restarting is allowed, the bytes on disk are kept and the request is tried again.
      if (a.offset > 0 && !allowRestart)
        a.decided = Outcome::Reconnect;
      else
        startBody(0, contentLength);
      return;
    case 206: {
      if (a.offset == 0) {
        a.decided = Outcome::Reconnect;
        return;
      }
      // The length of a 206 reply covers only the rest: offset 600 and length 400 make a total of
      // 1000.
      const INT64 total = contentLength < 0 ? -1 : a.offset + contentLength;
      if (total >= 0 && total < a.offset) {
        // The range does not fit the file: start again from nothing when allowed.
        if (allowRestart) (void)a.file->resize(0);
        a.decided = Outcome::Reconnect;
        return;
      }
      startBody(a.offset, total);
      return;
    }
    case 302:
    case 303:
    case 307: {
      // The new address gets its full number of attempts, while totalAttempts keeps counting.
      perUrl = 0;
      if (!location.isEmpty()) {
        // Location may be relative: "c.zip" seen from "/a/b.zip" becomes "/a/c.zip".
        const QString next = QUrl(CurrentUrl()).resolved(QUrl(location)).toString();
        {
          std::lock_guard lock(mutex);
          url = next;
        }
        // Posted directly and not through Notify, so the mask cannot switch it off.
        HttpNotifyWindow::Post(id, {WM_HTTP_REDIRECT, 0, 0, next});
      }
      a.decided = Outcome::Reconnect;
      return;
    }
    case 304:
      // Ends as done but with its own code, so GetResultPath gives no file for it.
      SetResult(2, HTTP_RESULT_NOT_MODIFIED);
      a.decided = Outcome::Done;
      return;
    case 401:
    case 407:
      // Sets no code of its own; Run fills in HTTP_RESULT_FAILED if none was set before.
      a.decided = Outcome::HttpError;
      return;
    case 404:
      SetResult(3, HTTP_RESULT_NOT_FOUND);
      a.decided = Outcome::HttpError;
      return;
    case 503:
      SetResult(3, HTTP_RESULT_UNAVAILABLE);
      a.decided = Outcome::HttpError;
      return;
    case 416:
      SetResult(3, HTTP_RESULT_FAILED);
      // The first 416 sets the flag, and the retry then asks for the whole file from offset 0. A
      // second one ends the transfer, so the old value has to be read before the flag is set.
      a.decided = saw416 ? Outcome::HttpError : Outcome::NextAttempt;
      saw416 = true;
      return;
    default:
      SetResult(3, HTTP_RESULT_FAILED);
      a.decided = Outcome::Reconnect;
      return;
  }
}

bool CHttpTransfer::Impl::Flush(Attempt& a) {
  if (a.pending.isEmpty()) return true;
  const bool ok = a.file->write(a.pending) == a.pending.size();
  // Emptied even after a failed write, so the same bytes are not written again by a later call.
  a.pending.clear();
  if (!ok) {
    SetResult(3, HTTP_RESULT_FILE_ERROR);
    a.writeFailed = true;
  }
  return ok;
}

// curl calls this once per header line, and the blank line that closes the block triggers
// OnHeadersComplete. Returning less than the full length would abort the transfer.
size_t CHttpTransfer::Impl::HeaderCallback(char* data, size_t size, size_t count, void* user) {
  auto& a = *static_cast<Attempt*>(user);
  const size_t length = size * count;
  const QByteArray line(data, qsizetype(length));
  if (line.startsWith("HTTP/")) {  // a new response (after an interim one)
    a.rawHeaders.clear();
    a.headersDone = false;
  }
  a.rawHeaders.append(line);
  if (line == "\r\n" || line == "\n") {
    long statusCode = 0;
    // Interim responses (1xx) are followed by the real one.
    a.impl->api->easy_getinfo(a.curl, CURLINFO_RESPONSE_CODE, &statusCode);
    if (statusCode >= 100 && statusCode < 200) return length;
    a.headersDone = true;
    a.impl->OnHeadersComplete(a, a.curl);
  }
  return length;
}

size_t CHttpTransfer::Impl::WriteCallback(char* data, size_t size, size_t count, void* user) {
  auto& a = *static_cast<Attempt*>(user);
  Impl* impl = a.impl;
  const size_t length = size * count;
  if (impl->stopRequested) return 0;
  // Returning 0 makes curl abort, so no time is spent on a body that will be requested again.
  // After a final outcome the body is read and thrown away.
  if (a.decided) return a.decided == Outcome::Reconnect || a.decided == Outcome::NextAttempt ? 0 : length;
  if (!a.acceptBody) return length;
  if (a.pending.size() + qsizetype(length) > kWriteBuffer && !impl->Flush(a)) {
    a.decided = Outcome::NextAttempt;
    return 0;
  }
  a.pending.append(data, qsizetype(length));
  // Counts bytes as received while they may still be in the buffer and not yet in the file.
  a.received += INT64(length);
  impl->Notify(HTTP_NOTIFY_PROGRESS, {WM_HTTP_PROGRESS, a.received, a.total, {}});
  return length;
}

int CHttpTransfer::Impl::ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero value aborts the transfer. As curl also calls this while no data arrives, a stop
  // request need not wait for the server to send something.
  return static_cast<Impl*>(user)->stopRequested ? 1 : 0;
}

CHttpTransfer::CHttpTransfer() : m_impl(std::make_unique<Impl>()) {
  m_impl->tempFolder = PathUtil::GetCacheRoot() + u"Temp/"_s;
}

// Waits for the worker, which uses the Impl object and must not outlive it.
CHttpTransfer::~CHttpTransfer() { m_impl->Stop(); }

void CHttpTransfer::SetMethodPost(bool post) { m_impl->post = post; }
void CHttpTransfer::SetReferrer(const QString& referrer) { m_impl->referrer = referrer; }
void CHttpTransfer::SetExtraHeaders(const QString& headers) { m_impl->extraHeaders = headers; }
void CHttpTransfer::SetRetryLimit(int attemptsPerUrl) { m_impl->retryLimit = attemptsPerUrl; }
void CHttpTransfer::SetTrustContentLength(bool trust) { m_impl->trustLength = trust; }
void CHttpTransfer::SetAllowRestart(bool allow) { m_impl->allowRestart = allow; }
void CHttpTransfer::SetDecodeHeadersAsUtf8(bool utf8) { m_impl->utf8Headers = utf8; }
void CHttpTransfer::SetNotifyMask(DWORD mask) { m_impl->mask = mask; }
void CHttpTransfer::SetTempFolder(const QString& folder) {
  // Start joins folder and file name directly, so the folder must end in a slash.
  m_impl->tempFolder = folder.endsWith(u'/') ? folder : folder + u'/';
}
void CHttpTransfer::SetSink(IHttpTransferSink* sink) { m_impl->sink = sink; }

// Ends any earlier transfer first, even if the new URL is then refused. After that no worker is
// running, and the fields can be set up for the next one.
bool CHttpTransfer::Start(const QString& url, const QDateTime& ifModifiedSince) {
  Impl& d = *m_impl;
  d.Stop();
  const QUrl parsed(url, QUrl::StrictMode);
  // Only http is accepted as a starting address, whereas a redirect may also lead to https.
  if (!parsed.isValid() || parsed.scheme() != u"http"_s || parsed.host().isEmpty()) return false;

  // A fresh name per start: MD5 of the URL and a new identifier.
  QByteArray seed;
  (void)StrUtil::WideToAnsi(seed, url + QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
  // The name is new for each start, so content found in the file later comes from this transfer's
  // own attempts.
  const QString name = StrUtil::BytesToHex(StrUtil::Md5(seed));
  if (!QDir().mkpath(d.tempFolder)) return false;

  // A new id per start keeps leftover messages of the previous run from reaching this one.
  d.id = ++g_nextTransferId;
  // Without a sink no window is needed, and the caller can ask the getters for the result.
  if (d.sink) {
    if (!HttpNotifyWindow::Register(d.id, this, d.sink)) return false;
    d.registered = true;
  }
  {
    std::lock_guard lock(d.mutex);
    d.url = url;
    d.path = d.tempFolder + name;
    d.ifModifiedSince = ifModifiedSince;
    d.status = 0;
    d.code = 0;
    d.httpStatus = 0;
    d.responseHeaders.clear();
    d.remoteName.clear();
    d.lastModified = {};
  }
  // Started last, when the id, paths and cleared results are in place for the worker to read.
  d.worker = std::thread([&d] { d.Run(); });
  return true;
}

void CHttpTransfer::Stop() { m_impl->Stop(); }

bool CHttpTransfer::GetResultPath(QString& path) const {
  std::lock_guard lock(m_impl->mutex);
  // False while running, after a failure and for "not modified"; the caller's string is then left
  // unchanged.
  if (m_impl->status != 2 || m_impl->code != HTTP_RESULT_OK) return false;
  path = m_impl->path;
  return true;
}

int CHttpTransfer::GetResultCode() const {
  std::lock_guard lock(m_impl->mutex);
  // Between attempts this can show the code of one that failed although Run is still retrying; it
  // is final once the worker has ended.
  return m_impl->code;
}
int CHttpTransfer::GetHttpStatus() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->httpStatus;
}
// After a redirect this is the new address, not the one passed to Start.
QString CHttpTransfer::GetUrl() const { return m_impl->CurrentUrl(); }
QString CHttpTransfer::GetResponseHeaders() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->responseHeaders;
}
QString CHttpTransfer::GetRemoteFileName() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->remoteName;
}
QDateTime CHttpTransfer::GetLastModified() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->lastModified;
}
