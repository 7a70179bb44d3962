// HTTP downloads into a temporary file, one worker thread per transfer: resumes a broken
// body with a byte range, follows 302/303/307 redirects, retries, and reports to an observer
// on the thread that started it through one hidden window ("TXHttpWindow") shared by every
// transfer of the process.
#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include "port/types.h"

class CHttpTransfer;

// Messages posted to the shared window; wParam is the transfer's running number.
inline constexpr UINT WM_HTTP_BEGIN = 5024;
inline constexpr UINT WM_HTTP_PROGRESS = 5025;
inline constexpr UINT WM_HTTP_COMPLETE = 5026;
inline constexpr UINT WM_HTTP_HOST = 5027;
inline constexpr UINT WM_HTTP_HEADERS = 5028;
inline constexpr UINT WM_HTTP_UNREGISTER = 5029;  // sent: forget the transfer
inline constexpr UINT WM_HTTP_ERROR = 5030;
inline constexpr UINT WM_HTTP_REDIRECT = 5031;

// Result codes.
inline constexpr int HTTP_RESULT_OK = 0;
inline constexpr int HTTP_RESULT_NOT_MODIFIED = 1;
inline constexpr int HTTP_RESULT_FAILED = 2;
inline constexpr int HTTP_RESULT_INCOMPLETE = 3;
inline constexpr int HTTP_RESULT_FILE_ERROR = 4;
inline constexpr int HTTP_RESULT_NOT_FOUND = 7;
inline constexpr int HTTP_RESULT_UNAVAILABLE = 8;

// Notification mask bits.
inline constexpr DWORD HTTP_NOTIFY_HOST = 1;
inline constexpr DWORD HTTP_NOTIFY_HEADERS = 2;
inline constexpr DWORD HTTP_NOTIFY_BEGIN = 4;
inline constexpr DWORD HTTP_NOTIFY_COMPLETE = 8;
inline constexpr DWORD HTTP_NOTIFY_PROGRESS = 16;
inline constexpr DWORD HTTP_NOTIFY_ERROR = 32;

// The observer; runs on the thread of the transfer's first start. Totals are -1 when unknown.
class IHttpTransferSink {
 public:
  virtual ~IHttpTransferSink();
  virtual void OnHost(CHttpTransfer* transfer, const QString& host);
  virtual void OnHeaders(CHttpTransfer* transfer);
  virtual void OnBegin(CHttpTransfer* transfer, INT64 startOffset, INT64 total);
  virtual void OnProgress(CHttpTransfer* transfer, INT64 received, INT64 total);
  virtual void OnComplete(CHttpTransfer* transfer, int resultCode) = 0;
  virtual void OnRedirect(CHttpTransfer* transfer, const QString& newUrl);
  virtual void OnError(CHttpTransfer* transfer, int resultCode);
};

// Process-wide proxy settings. Access type: 0 the system's (proxy environment variables),
// 1 direct, 3 the named proxy.
struct HttpProxySettings {
  int accessType = 0;
  QString host;
  WORD port = 0;
  QString userName;
  QString password;
};
void SetHttpProxySettings(const HttpProxySettings& settings);
HttpProxySettings GetHttpProxySettings();

class CHttpTransfer {
 public:
  CHttpTransfer();
  // Stops the worker (cooperatively, waiting for it) and unregisters from the window.
  ~CHttpTransfer();
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  // Settings, read at Start.
  void SetMethodPost(bool post);
  void SetReferrer(const QString& referrer);
  // Header lines ("Name: value", separated by CR LF) for the next transfer.
  void SetExtraHeaders(const QString& headers);
  void SetRetryLimit(int attemptsPerUrl);
  void SetTrustContentLength(bool trust);
  void SetAllowRestart(bool allow);
  void SetDecodeHeadersAsUtf8(bool utf8);
  void SetNotifyMask(DWORD mask);
  // The folder of the temporary files; by default "<cache root>Temp/".
  void SetTempFolder(const QString& folder);

  void SetSink(IHttpTransferSink* sink);
  // Stops a running transfer and starts `url` (http only) into a new temporary file; true
  // when the worker started.
  [[nodiscard]] bool Start(const QString& url, const QDateTime& ifModifiedSince = {});
  // Stops the running transfer, if any, and waits for its worker.
  void Stop();
  // The downloaded file when the result is 0.
  [[nodiscard]] bool GetResultPath(QString& path) const;

  // State of the last transfer; read after completion.
  int GetResultCode() const;
  int GetHttpStatus() const;
  QString GetUrl() const;
  QString GetResponseHeaders() const;
  QString GetRemoteFileName() const;
  // Null when the response had no Last-Modified.
  QDateTime GetLastModified() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
