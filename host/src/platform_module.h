// The host process: its switches, registration, serving and the rules that end it.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "app_manager.h"
#include "port/local_server.h"

namespace spanhost {

class HostServer;

// True when an argument is one of the module's switches ("-" or "/" followed by
// Embedding, Automation, RegServer or UnregServer in any letter case).
bool HasModuleSwitch(const QStringList& arguments);

class CIMPlatformModule final : public QObject, public ServerModule {
 public:
  CIMPlatformModule();
  ~CIMPlatformModule() override;

  // Registers, unregisters or serves as the arguments say; the process's result.
  HRESULT Run(const QStringList& arguments);

  void Lock() override;
  void Unlock() override;
  void ObjectCreated() override;
  void ObjectDestroyed() override;
  void PostQuit() override;
  QString AppPath(DWORD number) override;
  DWORD StartProcess(const QString& path) override;

 private:
  HRESULT Serve();
  void ScheduleEndOfWorkTest();

  LONG m_lockCount = 0;
  LONG m_objectsCreated = 0;
  LONG m_objectsAlive = 0;
  std::size_t m_registeredApps = 0;
  bool m_delayedShutdown = true;
  QTimer m_monitor;
  port::InstanceLock m_instance;
  HostServer* m_server = nullptr;
};

}  // namespace spanhost
