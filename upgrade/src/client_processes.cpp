/*
 * Finds this user's processes by executable name below the install root and ends them, first
 * politely, then by force.
 */
#include "client_processes.h"

#include <QDir>
#include <QFileInfo>

#include "port/local_server.h"
#include "port/process_control.h"

namespace renewkit {

namespace {

constexpr int kEndWaitSteps = 15;
constexpr int kEndWaitStepMs = 100;

}  // namespace

// The closing slash keeps a root /opt/app from matching /opt/app2/x.
ClientProcesses::ClientProcesses(const QString& installRoot, Sleep sleep)
    : m_root(QDir::cleanPath(installRoot) + u'/'), m_sleep(std::move(sleep)) {}

std::vector<DWORD> ClientProcesses::Find(const QString& name) const {
  std::vector<DWORD> found;
  if (name.isEmpty()) return found;
  const unsigned self = port::CurrentUserId();
  for (const DWORD id : port::EnumProcessIds()) {
    // The upgrade runs as this user too, so it leaves itself out.
    if (id == port::GetCurrentProcessId() || port::ProcessUserId(id) != self) continue;
    const QString executable = port::ProcessExecutable(id);
    if (executable.isEmpty() || !executable.startsWith(m_root)) continue;
    if (QFileInfo(executable).fileName().compare(name, Qt::CaseInsensitive) == 0) found.push_back(id);
  }
  return found;
}

void ClientProcesses::Kill(const QString& name) const {
  const std::vector<DWORD> ids = Find(name);
  for (const DWORD id : ids) (void)port::TerminateProcessById(id, false);
  for (int step = 0; step < kEndWaitSteps; ++step) {
    // Returns at once when nothing matched; otherwise the processes get up to 15 × 100 ms = 1.5 s
    // before the forced end.
    if (std::none_of(ids.begin(), ids.end(), port::ProcessExists)) return;
    m_sleep(kEndWaitStepMs);
  }
  for (const DWORD id : ids) {
    if (port::ProcessExists(id)) (void)port::TerminateProcessById(id, true);
  }
}

}  // namespace renewkit
