/*
 * Turns log lines into binary records, queues them and appends them to a file, which is rolled
 * when a Logger starts. Write builds a record, offers it to a viewer window if one is set, then
 * queues it under m_lock. The queue goes to disk when buffering is off, when it reaches its limit
 * with auto-flush on, on Flush or SetAutoFlush, and on destruction. FlushLocked expects its caller
 * to hold m_lock; level, buffering and viewer are atomics because Command changes them without it.
 * CrashFlush is a separate route that only tries the lock.
 */
#include "logger.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include "common/log_file_format.h"
#include "port/append_file.h"
#include "port/local_server.h"
#include "port/messages.h"
#include "port/process_info.h"

using namespace Qt::StringLiterals;

namespace services {

namespace {

constexpr int kStagingSize = 102400;

// The run-time library's wide integer reading: blanks, a sign, digits; no digits gives 0.
LONG TextToInt(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Checked after each digit, so the 64-bit value cannot overflow: "99999999999" gives
    // 2147483647, and with a minus sign -2147483647.
    if (value > 0x7FFFFFFF) {
      value = 0x7FFFFFFF;
      break;
    }
  }
  return static_cast<LONG>(negative ? -value : value);
}

// Writes in place: the buffer must already reach past offset + sizeof(T), as nothing here grows
// it.
template <typename T>
void Put(QByteArray& out, int offset, T value) {
  qToLittleEndian(value, out.data() + offset);
}

// Appends `text` and its terminator at `offset`, scrambled when asked; returns the end.
int PutText(QByteArray& out, int offset, const QString& text, bool scramble) {
  // Runs one step past the text so that the terminator is written too. It is scrambled like any
  // character, so a reader finds the end only after unscrambling.
  for (qsizetype j = 0; j <= text.size(); ++j) {
    std::uint16_t c = j < text.size() ? text[j].unicode() : 0;
    if (scramble) c ^= LogFile::kScramble[j % LogFile::kScramble.size()];
    Put<std::uint16_t>(out, offset, c);
    offset += 2;
  }
  return offset;
}

void PutFixedText(QByteArray& out, int offset, QString text, int chars) {
  // Leaves one place for the terminator; the rest of the field keeps the zeros the record was
  // created with.
  text.truncate(chars - 1);
  PutText(out, offset, text, false);
}

QString LastPathComponent(const char16_t* path) {
  if (!path) return {};
  const QString text = QString::fromUtf16(path);
  // With no separator both searches give -1, so the text is taken from 0, whole. "src\a/b.cpp"
  // gives "b.cpp".
  return text.mid(std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/')) + 1);
}

LRESULT CommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kLogCommandMessage) return 0;
  // The destructor sets this pointer to zero before destroying the window, so a late command gets
  // 0 instead of a dead logger.
  auto* logger = reinterpret_cast<Logger*>(GetWindowLongPtr(window, GWLP_USERDATA));
  return logger ? logger->Command(wParam, lParam) : 0;
}

}  // namespace

Logger::Logger(LogOptions options) : m_processId(port::GetCurrentProcessId()), m_filePath(std::move(options.filePath)) {
  ReadArguments(options.arguments);
  // If a window of this name already exists, this logger goes without one and m_commandWindow
  // stays null.
  if (options.commandWindow && !FindMessageWindow(u"DORLOGWND"))
    m_commandWindow = CreateMessageWindow(u"DORLOGWND", &CommandWindowProc, this);

  const std::int64_t counter = port::PerformanceCounter();
  m_runId = GetTickCount() ^ m_processId ^ static_cast<DWORD>(counter) ^ static_cast<DWORD>(counter >> 32) ^
            static_cast<DWORD>(std::time(nullptr));
  // Zero is kept free because GetRunId returns it when there is no logger and ReadRecords refuses
  // it.
  if (m_runId == 0) m_runId = 1;
  // Unsigned subtraction stays right even when the tick count has wrapped since the process began.
  m_processStartTick = GetTickCount() - port::ProcessElapsedMs();

  m_nativePath = QFile::encodeName(m_filePath).toStdString();
  if (options.noLog)
    m_off = true;
  else
    Roll();
}

Logger::~Logger() {
  if (m_commandWindow) {
    // Detached first, so that no command can reach the logger while it is being taken down.
    SetWindowLongPtr(m_commandWindow, GWLP_USERDATA, 0);
    DestroyWindow(m_commandWindow);
  }
  std::lock_guard lock(m_lock);
  FlushLocked(true);
  m_level = -10000;
}

QString Logger::DefaultFilePath() {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString folder = root + u"/ZV/Logs"_s;
  QDir().mkpath(folder);
  // Only the last suffix is removed: a program file "tool.exe" logs to "tool.KVQ".
  QString base = QFileInfo(port::ProgramFilePath()).completeBaseName();
  if (base.isEmpty()) base = u"ZV"_s;
  return folder + u'/' + base + u".KVQ"_s;
}

void Logger::ReadArguments(const QStringList& arguments) {
  // Index 0 is the program itself. When options repeat, the later one wins.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
    // meaningless level; the limit of 128 keeps them out. "/3" sets level 3.
    if (argument.size() == 2 && argument[0] == u'/' && argument[1].isDigit() && argument[1].unicode() < 128) {
      m_level = argument[1].unicode() - u'0';
    } else if (argument.startsWith(u"/loglevel:"_s)) {
      m_level = TextToInt(QStringView(argument).mid(10));
    } else if (argument.startsWith(u"/logbuf:"_s)) {
      const LONG limit = TextToInt(QStringView(argument).mid(8));
      m_bufferLimit = static_cast<DWORD>(limit);
      // A limit of 0 or 1 means writing each line at once, so buffering is switched off. A
      // negative number becomes a huge unsigned limit: -1 is 4294967295 records.
      if (limit == 0 || limit == 1) m_buffered = false;
    }
  }
}

void Logger::Roll() {
  const QFileInfo info(m_filePath);
  if (!info.exists() || info.size() <= LogFile::kRollSize) return;
  const QString first = m_filePath + u".1"_s;
  const QString second = m_filePath + u".2"_s;
  // Another process may hold the oldest file for a moment, so its removal is tried three times
  // with 40 ms between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!QFile::exists(second) || QFile::remove(second)) break;
    if (attempt < 2) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // The order matters because QFile::rename does not overwrite: ".2" must be gone before ".1" can
  // take its name, and ".1" must have moved before the current file can.
  QFile::rename(first, second);
  QFile::rename(m_filePath, first);
  // Finds nothing after a successful rename. If the rename failed, the full file is deleted here,
  // so the log still starts afresh.
  QFile::remove(m_filePath);
}

bool Logger::Passes(LONG level) const {
  // Read once, so both comparisons use the same value even if Command changes it meanwhile. A
  // limit of 2 lets 0, 1 and 2 through but not 3; a negative limit stops every line.
  const LONG limit = m_level;
  return limit >= 0 && level <= limit;
}

QByteArray Logger::BuildRecord(const tagLogRecord& record, const QString& tagText, const QString& messageText) const {
  QString function = record.function ? QString::fromUtf16(record.function) : QString();
  QString tag = tagText.trimmed();
  QString text = messageText.trimmed();
  // The length field keeps 16 bits: long texts are cut so that the record stays below 64 KiB.
  constexpr int kTextBudget = (LogFile::kMaxRecordSize - LogFile::kHeaderSize - 3) / 2 - 3;
  function.truncate(256);
  tag.truncate(256);
  int extraLength = record.extra ? static_cast<int>(std::min<DWORD>(record.extraLength, 4096)) : 0;
  // Function, tag and extra data are served first and the text gets what is left. Extra bytes are
  // counted in 16-bit characters, rounded up: 5 bytes cost 3.
  const int room = kTextBudget - int(function.size()) - int(tag.size()) - (extraLength + 1) / 2;
  if (text.size() > room) text.truncate(room);

  const int functionAt = LogFile::kHeaderSize;
  // Each text takes two bytes per character plus a terminator: the function "Run" puts the tag 8
  // bytes further on.
  const int tagAt = functionAt + 2 * int(function.size() + 1);
  const int textAt = tagAt + 2 * int(tag.size() + 1);
  const int extraAt = textAt + 2 * int(text.size() + 1);
  // Rounds up to a multiple of four: 201 becomes 204, 200 stays.
  const int length = (extraAt + extraLength + 3) & ~3;

  // Filled with zeros, so padding and fields left unset below have a fixed content.
  QByteArray out(length, '\0');
  const DWORD words[8] = {record.reserved0,
                          static_cast<DWORD>(record.level),
                          static_cast<DWORD>(record.line),
                          record.reserved1,
                          record.threadId,
                          record.tick,
                          record.extraLength,
                          record.reserved2};
  for (int i = 0; i < 8; ++i) Put<DWORD>(out, 4 * i, words[i]);
  Put<std::int64_t>(out, LogFile::kTime, record.time);
  Put<std::int64_t>(out, LogFile::kFineTime, record.fineTime);
  Put<DWORD>(out, LogFile::kLength, static_cast<DWORD>(length));
  Put<DWORD>(out, LogFile::kExtraLength, static_cast<DWORD>(extraLength));
  Put<DWORD>(out, LogFile::kProcessId, m_processId);
  Put<DWORD>(out, LogFile::kRunId, m_runId);
  Put<DWORD>(out, LogFile::kProcessStartTick, m_processStartTick);
  Put<std::uint16_t>(out, LogFile::kFunctionOffset, functionAt);
  Put<std::uint16_t>(out, LogFile::kTagOffset, tagAt);
  Put<std::uint16_t>(out, LogFile::kTextOffset, textAt);
  Put<std::uint16_t>(out, LogFile::kExtraOffset, extraAt);
  // The module look-up is made for levels below 4 only; otherwise the name field stays zero.
  if (record.level < 4) {
    const QString module = port::ModuleFileOfAddress(reinterpret_cast<const void*>(record.callerAddress));
    PutFixedText(out, LogFile::kModuleName, QFileInfo(module).fileName(), LogFile::kModuleNameChars);
  }
  PutFixedText(out, LogFile::kSourceFile, LastPathComponent(record.sourceFile), LogFile::kSourceFileChars);
  // The function name is stored in plain form, while tag and text are scrambled.
  PutText(out, functionAt, function, false);
  PutText(out, tagAt, tag, true);
  PutText(out, textAt, text, true);
  if (extraLength > 0) std::memcpy(out.data() + extraAt, record.extra, static_cast<std::size_t>(extraLength));
  return out;
}

void Logger::Write(const tagLogRecord& record, const char16_t* tag, const QString& text) {
  const QByteArray fileRecord = BuildRecord(record, tag ? QString::fromUtf16(tag) : QString(), text);
  // Done before the lock is taken, because SendMessage waits for the viewer and would otherwise
  // hold up every other writing thread.
  SendToViewer(fileRecord);
  std::lock_guard lock(m_lock);
  m_queue.push_back(fileRecord);
  if (!m_buffered || (m_flushAtLimit && m_queue.size() >= m_bufferLimit)) FlushLocked(true);
}

void Logger::SendToViewer(const QByteArray& fileRecord) {
  const HWND viewer = m_viewer.load();
  if (!viewer) return;
  if (!IsWindow(viewer)) {
    // Clears the viewer only if it is still the vanished window, so one set in the meantime by
    // Command is kept.
    m_viewer.compare_exchange_strong(const_cast<HWND&>(viewer), nullptr);
    return;
  }
  COPYDATASTRUCT copy{1, static_cast<DWORD>(fileRecord.size()), const_cast<char*>(fileRecord.constData())};
  // The call must be synchronous: the structure lives on this stack and points into the caller's
  // record.
  SendMessage(viewer, WM_COPYDATA, reinterpret_cast<WPARAM>(m_commandWindow), reinterpret_cast<LPARAM>(&copy));
}

void Logger::Flush() {
  std::lock_guard lock(m_lock);
  FlushLocked(true);
}

BOOL Logger::SetAutoFlush(BOOL flag) {
  std::lock_guard lock(m_lock);
  // What was queued under the old setting is written first. With the flag off and buffering on,
  // the queue then grows until something flushes it.
  FlushLocked(true);
  m_flushAtLimit = flag != FALSE;
  return m_flushAtLimit ? TRUE : FALSE;
}

void Logger::FlushLocked(bool release) {
  // A logger that is off skips the file, but its queue is still emptied below.
  if (!m_off && !m_queue.empty()) {
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;  // kept for the next flush
    }
    QByteArray staging;
    staging.reserve(kStagingSize);
    for (const QByteArray& record : m_queue) {
      // Records are gathered into large writes. The batch goes out before a record that would
      // overfill it, so no record is split between two batches.
      if (staging.size() + record.size() > kStagingSize && !staging.isEmpty()) {
        file.write(staging);
        staging.clear();
      }
      staging.append(record);
    }
    if (!staging.isEmpty()) file.write(staging);
  }
  if (release) m_queue.clear();
}

void Logger::CrashFlush() noexcept {
  // The crashing thread may hold the lock already; then nothing can be written safely.
  std::unique_lock lock(m_lock, std::try_to_lock);
  if (!lock.owns_lock() || m_off || m_nativePath.empty()) return;
  port::AppendFile file(m_nativePath.c_str());
  if (!file.IsOpen()) return;
  // The queue is left as it is, so a later normal flush would write these records again.
  for (const QByteArray& record : m_queue) (void)file.Append(record.constData(), std::size_t(record.size()));
}

LRESULT Logger::Command(WPARAM code, LPARAM value) {
  switch (code) {
    case kCmdSetViewer:
      m_viewer = reinterpret_cast<HWND>(value);
      return 1;
    case kCmdGetViewer:
      return reinterpret_cast<LRESULT>(m_viewer.load());
    case kCmdSetLevel:
      m_level = static_cast<LONG>(value);
      return 1;
    case kCmdGetLevel:
      return m_level;
    case kCmdSetBuffered:
      // Switching buffering off writes nothing by itself; the next Write flushes the whole queue.
      m_buffered = value != 0;
      return 1;
    case kCmdGetBuffered:
      return m_buffered ? 1 : 0;
    // Unknown codes also answer 1, so that result does not prove a command was recognised.
    default:
      return 1;
  }
}

}  // namespace services
