// The process log: builds file records, queues them and appends them to the log file.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "common/log.h"
#include "port/visibility.h"

namespace services {

inline constexpr UINT kLogCommandMessage = 1025;
inline constexpr WPARAM kCmdSetViewer = 0x20101010;
inline constexpr WPARAM kCmdGetViewer = 0x20101011;
inline constexpr WPARAM kCmdSetLevel = 0x20101012;
inline constexpr WPARAM kCmdGetLevel = 0x20101013;
inline constexpr WPARAM kCmdSetBuffered = 0x20101014;
inline constexpr WPARAM kCmdGetBuffered = 0x20101015;

struct LogOptions {
  QString filePath;
  QStringList arguments;  // the command line, program first
  bool noLog = false;     // the program asked for no log: no file, no roll
  bool commandWindow = true;
};

class ZV_TEST_API Logger {
 public:
  explicit Logger(LogOptions options);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The log file of this program under the user's application-data folder (created).
  static QString DefaultFilePath();

  bool IsOff() const { return m_off; }
  bool Passes(LONG level) const;
  // Builds the file record of an already formatted line and queues it.
  void Write(const tagLogRecord& record, const char16_t* tag, const QString& text);
  // The file record for a line, as it is queued and written.
  QByteArray BuildRecord(const tagLogRecord& record, const QString& tag, const QString& text) const;

  void Flush();
  // Writes what is queued without taking anything apart; for the crash path.
  void CrashFlush() noexcept;
  BOOL SetAutoFlush(BOOL flag);

  DWORD RunId() const { return m_runId; }
  DWORD ProcessStartTick() const { return m_processStartTick; }
  const QString& FilePath() const { return m_filePath; }
  LONG Level() const { return m_level; }
  DWORD BufferLimit() const { return m_bufferLimit; }
  bool Buffered() const { return m_buffered; }

  // The command window's commands.
  LRESULT Command(WPARAM code, LPARAM value);

 private:
  void ReadArguments(const QStringList& arguments);
  void Roll();
  void FlushLocked(bool release);
  void SendToViewer(const QByteArray& fileRecord);

  std::mutex m_lock;
  DWORD m_processId;
  DWORD m_runId;
  DWORD m_processStartTick;
  QString m_filePath;
  std::string m_nativePath;  // for the crash path, which must not allocate
  std::atomic<HWND> m_viewer{nullptr};
  HWND m_commandWindow = nullptr;
  std::atomic<LONG> m_level{2};
  DWORD m_bufferLimit = 1000;
  std::atomic<bool> m_buffered{true};
  bool m_flushAtLimit = true;
  bool m_off = false;
  std::vector<QByteArray> m_queue;
};

}  // namespace services
