#include <thread>

#include <QProcess>
#include <QThread>

#include "launcher_app.h"
#include "marshald/app_manager.h"
#include "port/local_server.h"
#include "port/module.h"
#include "port/named_event.h"

namespace launcher {

namespace {

ComPtr<IIMAppManager> CreateHost() {
  ComPtr<IIMAppManager> host;
  (void)marshald::CoCreateLocalServer(CLSID_IMAppManager, uuidof<IIMAppManager>(), host.PutVoid());
  return host;
}

void LoadThreadProc(QString programFolder) {
  const auto event = port::NamedEvent::Create(QStringLiteral("EventLoadThread%1").arg(port::GetCurrentProcessId()));
  QThread::currentThread()->setPriority(QThread::LowPriority);
  ComPtr<IIMAppManager> host = CreateHost();
  if (!host) {
    // Register the host and the proxy library, then try once more.
    (void)QProcess::startDetached(programFolder + QStringLiteral("/spanhost"), {QStringLiteral("/RegServer")});
    if (auto marshald = port::Module::Load(programFolder + QStringLiteral("/libMarshald.so"))) {
      if (auto registerServer = reinterpret_cast<HRESULT (*)()>(marshald->Symbol("DllRegisterServer")))
        (void)registerServer();
    }
    host = CreateHost();
  }
  // Kernel signals the event once it holds its own connection to the host.
  event->Wait();
  host.reset();
}

}  // namespace

void StartLoadThread(const QString& programFolder) {
  // The launcher never waits for this thread; the process may end while it still waits.
  std::thread(LoadThreadProc, programFolder).detach();
}

}  // namespace launcher
