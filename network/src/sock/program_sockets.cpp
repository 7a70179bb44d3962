#include "program_sockets.h"

#include <QCoreApplication>

#include "recv_thread.h"
#include "socket_registry.h"

namespace netsock {

CIMSocketRegistry& ProgramSockets() {
  // Kept for the whole process, since sockets may still go in the exit handlers: its window
  // and the receive-thread owners go when the application object ends, its receive thread
  // stops at exit.
  static CIMSocketRegistry* const registry = [] {
    auto* sockets = new CIMSocketRegistry;
    qAddPostRoutine([] { ProgramSockets().Shutdown(); });
    return sockets;
  }();
  static const struct StopAtExit {
    ~StopAtExit() { registry->RecvThread().Stop(); }
  } stopAtExit;
  return *registry;
}

}  // namespace netsock
