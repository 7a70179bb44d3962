/*
 * Runs the demo platform as a child process and talks to it in lines: commands go to its standard
 * input, and its standard output is gathered into whole lines that callers search by prefix. Each
 * search first takes in the output that is waiting. start() returns true only after a "ready"
 * line, and stop() asks the process to quit before killing it.
 */
#include "testing/e2e/platform_process.h"

#include "testing/event_loop.h"

namespace e2e {

PlatformProcess::~PlatformProcess() { stop(); }

bool PlatformProcess::start(const TestHome& home, const QString& settings, const QStringList& extra) {
  m_process.setProcessEnvironment(home.environment());
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{QStringLiteral("--data"), QStringLiteral(ZV_DEMO_PLATFORM)};
  if (settings.isEmpty())
    arguments << QStringLiteral("--write-settings") << home.settingsFile();
  else
    arguments << QStringLiteral("--settings") << settings;
  arguments << extra;
  // A "ready" kept from an earlier run would satisfy the wait below at once.
  m_lines.clear();
  m_process.start(QStringLiteral(ZV_BIN_DIR "/zv_platform"), arguments);
  return m_process.waitForStarted() && waitForLine(QStringLiteral("ready"));
}

void PlatformProcess::stop() {
  if (m_process.state() == QProcess::NotRunning) return;
  send(QStringLiteral("quit"));
  if (!m_process.waitForFinished(10000)) {
    m_process.kill();
    m_process.waitForFinished();
  }
}

void PlatformProcess::readLines() {
  m_pending += m_process.readAllStandardOutput();
  // A read can end within a line: of "ready\nses", "ready" is taken and "ses" stays in m_pending
  // until its rest arrives.
  for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
    m_lines.append(QString::fromUtf8(m_pending.left(end)));
    m_pending.remove(0, end + 1);
  }
}

bool PlatformProcess::waitForLine(const QString& prefix, int timeoutMs) {
  // The wait also ends when the process does, so a failed start does not use up the timeout; the
  // second look tells the two cases apart.
  return testing_support::runUntil(
             [&] {
               (void)m_process.waitForReadyRead(0);
               readLines();
               return !lines(prefix).isEmpty() || m_process.state() == QProcess::NotRunning;
             },
             timeoutMs) &&
         !lines(prefix).isEmpty();
}

QStringList PlatformProcess::lines(const QString& prefix) {
  readLines();
  QStringList found;
  for (const QString& line : m_lines)
    if (line.startsWith(prefix)) found.append(line);
  return found;
}

std::vector<WORD> PlatformProcess::signInPorts() {
  std::vector<WORD> ports;
  // "balance 127.0.0.1:<port>", "session 127.0.0.1:<port>"
  for (const QString& server : {QStringLiteral("balance "), QStringLiteral("session ")}) {
    const QStringList said = lines(server);
    // Both ports or none, so the result is never a lone port.
    if (said.isEmpty()) return {};
    ports.push_back(WORD(said.first().section(QLatin1Char(':'), -1).toUShort()));
  }
  return ports;
}

void PlatformProcess::send(const QString& command) {
  m_process.write((command + QLatin1Char('\n')).toUtf8());
  (void)m_process.waitForBytesWritten(5000);
}

}  // namespace e2e
