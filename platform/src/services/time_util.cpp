/*
 * Keeps a server clock running between synchronisations and formats dates and times for the system
 * locale. SetServerTime stores the server's seconds with the tick count at which they held;
 * GetServerTime adds the tick seconds passed since then, or uses the local clock while no server
 * time is set. Elapsed seconds run from a separate base. The formatters take a caller's picture or
 * else the locale's own form, adjusted by the flags.
 */
#include "common/time_util.h"

#include <ctime>

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "port/messages.h"

namespace {

// Main-thread values of the last synchronisation.
INT64 g_serverTime = 0;
DWORD g_syncTickMs = 0;
// Moves only when SetServerTime is asked to move it, so a resynchronisation can leave the elapsed
// count running.
DWORD g_elapsedBaseMs = 0;
bool g_hasElapsedBase = false;

// Whole seconds from the tick second of `fromMs` to the current tick second. The unsigned
// difference of the millisecond counts keeps counting across a wrap of the tick count.
INT64 TickSecondsSince(DWORD fromMs) {
  // Counts second boundaries, not full seconds: from 1900 ms to 2100 ms gives 2 - 1 = 1, although
  // 200 ms passed.
  const std::uint64_t nowMs = std::uint64_t(fromMs) + DWORD(GetTickCount() - fromMs);
  return static_cast<INT64>(nowMs / 1000) - static_cast<INT64>(fromMs / 1000);
}

// The system's picture letters map onto Qt's, except the time marker "t"/"tt".
QString ToQtPicture(const char16_t* picture) {
  QString out;
  for (const char16_t* p = picture; *p; ++p) {
    if (*p == u't') {
      out += QStringLiteral("AP");
      while (p[1] == u't') ++p;
    } else {
      out += QChar(*p);
    }
  }
  return out;
}

}  // namespace

namespace TimeUtil {

void SetServerTime(DWORD seconds, bool setElapsedBase, DWORD tickMilliseconds) {
  g_serverTime = seconds;
  g_syncTickMs = tickMilliseconds;
  if (setElapsedBase) {
    g_elapsedBaseMs = tickMilliseconds;
    g_hasElapsedBase = true;
  }
}

bool GetServerTime(INT64* seconds) {
  INT64 value = 0;
  // A stored time of 0 means not synchronised; the caller then gets local time and the result
  // false.
  const bool fromServer = g_serverTime != 0;
  value = fromServer ? g_serverTime + TickSecondsSince(g_syncTickMs) : static_cast<INT64>(std::time(nullptr));
  if (seconds) *seconds = value;
  return fromServer;
}

INT64 GetServerTime() {
  INT64 value = 0;
  GetServerTime(&value);
  return value;
}

bool GetServerTime32(DWORD* seconds) {
  INT64 value = 0;
  const bool fromServer = GetServerTime(&value);
  if (seconds) *seconds = static_cast<DWORD>(value);
  return fromServer;
}

// The stored value itself, not advanced by the ticks since.
DWORD GetServerSyncTime() { return static_cast<DWORD>(g_serverTime); }

bool GetElapsedSeconds(DWORD* seconds) {
  if (!g_hasElapsedBase) {
    if (seconds) *seconds = 0;
    return false;
  }
  if (seconds) *seconds = static_cast<DWORD>(TickSecondsSince(g_elapsedBaseMs));
  return true;
}

bool FormatDate(QString& out, const SYSTEMTIME* time, DWORD flags, const char16_t* picture) {
  out.clear();
  if (!time) return false;
  const QDate date(time->wYear, time->wMonth, time->wDay);
  // An impossible date such as 30 February gives false and leaves out empty.
  if (!date.isValid()) return false;
  const QLocale locale = QLocale::system();
  if (picture && *picture)
    out = locale.toString(date, ToQtPicture(picture));
  else
    out = locale.toString(date, (flags & DATE_LONGDATE) ? QLocale::LongFormat : QLocale::ShortFormat);
  return !out.isEmpty();
}

bool FormatTime(QString& out, const SYSTEMTIME* time, DWORD flags, const char16_t* picture) {
  out.clear();
  if (!time) return false;
  const QTime clock(time->wHour, time->wMinute, time->wSecond);
  if (!clock.isValid()) return false;
  QString format;
  // The flags shape the locale's format below; with a picture they have no effect.
  if (picture && *picture) {
    format = ToQtPicture(picture);
  } else {
    format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Qt's H counts 0 to 23 even beside an AM/PM marker, while h would count 1 to 12.
    if (flags & TIME_FORCE24HOURFORMAT) format.replace(u'h', u'H');
    if (flags & (TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER))
      format.remove(QStringLiteral("AP")).remove(QStringLiteral("ap"));
    // The longer pattern goes first: taking ":s" out of "h:mm:ss" would leave "h:mms".
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
      format.remove(QStringLiteral(":ss")).remove(QStringLiteral(":s"));
    if (flags & TIME_NOMINUTESORSECONDS) format.remove(QStringLiteral(":mm")).remove(QStringLiteral(":m"));
    // The zone name of the long form is not part of the system's time text.
    format.remove(u't');
    // Dropping the marker or zone leaves its space behind: "h:mm:ss AP t" without seconds is "h:mm
    // AP " here.
    format = format.trimmed();
  }
  out = QLocale::system().toString(clock, format);
  return !out.isEmpty();
}

}  // namespace TimeUtil
