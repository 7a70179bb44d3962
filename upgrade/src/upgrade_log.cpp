/*
 * Appends timestamped lines in code page 936 to the log, opening and closing the file for each
 * line. Log() passes texts to whichever UpgradeLog was set by SetProcessLog, and the log object's
 * lock keeps lines from different threads apart.
 */
#include "upgrade_log.h"

#include <atomic>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "port/codepage.h"
#include "port/local_server.h"
#include "port/messages.h"

namespace renewkit {

namespace {

constexpr char16_t kFileName[] = u"upgrade.log";

std::atomic<UpgradeLog*> g_log{nullptr};

QByteArray LineOf(const QString& text) {
  const QDateTime now = QDateTime::currentDateTime();
  // All four values go into one arg call, so a "%1" inside the text is not replaced.
  const QString line =
      QStringLiteral("%1 : %2 <CTID:0x%3 CPID:0x%4>\r\n")
          .arg(now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), text, QString::number(::GetCurrentThreadId(), 16),
               QString::number(port::GetCurrentProcessId(), 16));
  return port::ToCp936(line);
}

}  // namespace

UpgradeLog::UpgradeLog(const QString& folder) : m_folder(folder) {}

QString UpgradeLog::FilePath() const { return m_folder + u'/' + QString::fromUtf16(kFileName); }

void UpgradeLog::Write(const QString& text) {
  if (!m_enabled) return;
  const std::lock_guard guard(m_lock);
  if (m_firstWrite) {
    m_firstWrite = false;
    if (!QFileInfo(m_folder).isDir()) (void)QDir().mkpath(m_folder);
    // Only the plain name is checked for size; a missing file reports 0 and is left alone.
    if (QFileInfo(FilePath()).size() > kSizeLimit) (void)QFile::remove(FilePath());
  }
  const QByteArray line = LineOf(text);
  QString name = QString::fromUtf16(kFileName);
  // Allows three names; once the third fails the line is dropped without an error.
  while (!name.startsWith(u"~~~")) {
    QFile file(m_folder + u'/' + name);
    if (file.open(QIODevice::Append)) {
      (void)file.write(line);
      return;
    }
    name.prepend(u'~');
  }
}

void SetProcessLog(UpgradeLog* log) { g_log.store(log); }

void Log(const QString& text) {
  // The pointer is loaded once, so the log tested is also the log written to.
  if (UpgradeLog* log = g_log.load()) log->Write(text);
}

}  // namespace renewkit
