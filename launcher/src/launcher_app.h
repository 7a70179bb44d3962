// The launcher: its entry (switches, URL hand-off, single instance), the start-up steps,
// the message loop with idle processing, and the ordered shut-down.
#pragma once

#include <QStringList>

#include "idle_objects.h"
#include "instance_channel.h"
#include "member_sink.h"
#include "shared/owner_sinks.h"
#include "startup_services.h"

struct IIMCoreCenter;

namespace launcher {

// The failure text of a start-up step code.
QString StepFailureText(DWORD code);
inline constexpr char16_t kAlreadyRunning[] = u"Zorvik程序正在运行中，请从托盘区打开主界面。";

class CLauncherApp {
 public:
  explicit CLauncherApp(StartupServices services);
  ~CLauncherApp();

  // Runs the process: returns when the launcher is done (always false, as the framework's
  // initialisation does, so the caller ends the process).
  bool InitInstance(const QStringList& arguments);
  // The start-up steps, the message loop and the shut-down; the failed step's code, or 0.
  DWORD Run();
  // One idle round of the message loop; non-zero asks for another round.
  LONG OnIdle(LONG count);
  HRESULT OnHasConfirmExit();

  // The install root: the parent of the program's folder.
  static QString InstallRoot(const QString& programFolder);
  // "<install root>/Data/<program name>.xml".
  static QString PlatformFilePath(const QString& programFolder, const QString& programName);

  void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
  void SetProgramName(const QString& name) { m_programName = name; }

 private:
  struct IdleHandlersObject final : IdleObject {
    explicit IdleHandlersObject(StartupServices& s) : services(s) {}
    void OnIdle() override { services.runIdleHandlers(); }
    StartupServices& services;
  };

  DWORD Fail(DWORD code);
  DWORD StartUp();
  void SetPathAliases();
  void RunMessageLoop();
  void ShutDown();
  HRESULT OnTrimWorkingSet(UINT id);
  HRESULT OnRefreshTray(UINT id);
  HRESULT OnCrashFilter(UINT id);
  HRESULT OnStartLoadThread(UINT id);
  void ReleaseSinks();

  StartupServices m_services;
  QString m_programFolder;
  QString m_programName;
  InstanceChannel m_instance;
  bool m_hasConfirmExit = false;
  DWORD m_confirmTick;
  bool m_loadThreadStarted = false;
  ComPtr<IIMCoreCenter> m_coreCenter;
  HWND m_startWindow = nullptr;  // the window the main-window manager opened at start-up
  bool m_coreHolder = false;
  ComPtr<OwnerTimerSink<CLauncherApp>> m_crashFilterSink;
  ComPtr<OwnerTimerSink<CLauncherApp>> m_trimSink;
  ComPtr<OwnerTimerSink<CLauncherApp>> m_trayRefreshSink;
  ComPtr<OwnerTimerSink<CLauncherApp>> m_loadSink;
  ComPtr<ExitMemberSink<CLauncherApp>> m_exitSink;
  IdleObjectList m_idleObjects;
  IdleHandlersObject m_idleHandlers{m_services};
};

// Starts the load thread that keeps the platform host up until Kernel has its own
// connection (it signals "EventLoadThread<process id>").
void StartLoadThread(const QString& programFolder);

}  // namespace launcher
