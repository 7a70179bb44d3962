// The local platform service as a separate process: started with the demo data in a test's
// home, its event lines collected, commands written to its standard input.
#pragma once

#include <vector>

#include <QProcess>
#include <QStringList>

#include "port/types.h"
#include "testing/e2e/test_home.h"

namespace e2e {

class PlatformProcess {
 public:
  ~PlatformProcess();
  // Starts the service and waits until it serves. With `settings`, where that settings file
  // says; without, on ports of its own, written into the home's settings file for the client.
  // `extra`: further options of the service (such as "--upgrade <version>").
  [[nodiscard]] bool start(const TestHome& home, const QString& settings = {}, const QStringList& extra = {});
  void stop();
  bool running() const { return m_process.state() == QProcess::Running; }

  // Waits until the service printed a line starting with `prefix`.
  [[nodiscard]] bool waitForLine(const QString& prefix, int timeoutMs = 30000);
  // The event lines so far that start with `prefix`.
  QStringList lines(const QString& prefix = {});
  // The ports of the balance and session servers the service said it serves on; empty before
  // it did.
  std::vector<WORD> signInPorts();
  // A command line to the service ("drop", "message <from> <to> <text>").
  void send(const QString& command);

 private:
  void readLines();

  QProcess m_process;
  QStringList m_lines;
  QByteArray m_pending;
};

}  // namespace e2e
