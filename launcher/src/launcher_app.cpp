/*
 * Takes the launcher from its command line to process end. InitInstance sorts out the switches, a
 * URL hand-off and the single-instance lock, then Run performs the start-up steps, the Qt event
 * loop and the shut-down. Nearly all outside work goes through the StartupServices table, and a
 * step reports failure by a non-zero code that Run turns into clean-up. Timer, idle and exit
 * call-backs arrive through sinks that point back at the app, so they are detached before the app
 * or the core goes.
 */
#include "launcher_app.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "interfaces/auto_upgrade.h"
#include "interfaces/homedeck.h"
#include "interfaces/info_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/storage_registry.h"
#include "interfaces/sundrix.h"
#include "interfaces/tray.h"
#include "message_box.h"
#include "port/messages.h"
#include "port/registry.h"
#include "port/ui/desktop.h"
#include "upgrade_prompt_sink.h"
#include "url_handoff.h"

namespace launcher {

namespace {

constexpr DWORD kForcedExitMs = 15000;
// The id handed to the one-shot timer; the delay is the separate 500 in StartUp.
constexpr UINT kTrayRefreshTimer = 100;

constexpr GUID kTypeLibrary = "{06E9576F-9BB1-4E46-92D8-57FB4ED2F61B}"_guid;

enum class Switch { None, Embedding, Register, Unregister };

// Accepts one leading - or / and ignores case, so -RegServer and /regserver both give Register.
// With two dashes the second stays in the name and nothing matches.
Switch SwitchOf(const QString& argument) {
  if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/')) return Switch::None;
  const QString name = argument.mid(1).toLower();
  if (name == u"embedding" || name == u"automation") return Switch::Embedding;
  if (name == u"register" || name == u"regserver") return Switch::Register;
  if (name == u"unregister" || name == u"unregserver") return Switch::Unregister;
  return Switch::None;
}

QString TypeLibraryKey() { return QStringLiteral("TypeLib\\") + kTypeLibrary.ToString(); }

// The launcher's automation type library, registered on every plain start.
void RegisterTypeLibrary(const QString& programPath) {
  using port::registry::Root;
  (void)port::registry::SetValue(Root::ClassesRoot, TypeLibraryKey() + QStringLiteral("\\1.0"), {},
                                 QStringLiteral("ZV"));
  (void)port::registry::SetValue(Root::ClassesRoot, TypeLibraryKey() + QStringLiteral("\\1.0\\0\\linux"), {},
                                 programPath);
}

// Both registered values lie below this one key, so deleting the tree removes them together.
void UnregisterTypeLibrary() { (void)port::registry::DeleteTree(port::registry::Root::ClassesRoot, TypeLibraryKey()); }

// Creates the folder when missing; `path` ends with '/'.
QString EnsureFolder(const QString& path) {
  QDir().mkpath(path);
  return path;
}

}  // namespace

QString StepFailureText(DWORD code) {
  return QStringLiteral("初始化失败，错误码: 0x%1 .").arg(QString::number(code, 16).toUpper().rightJustified(8, u'0'));
}

// Asks Qt for the program's path, so the application object must already exist. SetProgramFolder
// and SetProgramName can replace both results afterwards.
CLauncherApp::CLauncherApp(StartupServices services) : m_services(std::move(services)), m_confirmTick(GetTickCount()) {
  const QFileInfo program(QCoreApplication::applicationFilePath());
  m_programFolder = program.absolutePath();
  m_programName = program.fileName();
}

CLauncherApp::~CLauncherApp() { ReleaseSinks(); }

// Returns the parent folder with its trailing slash: "/opt/zv/bin/" loses the last slash, is cut
// after "/opt/zv" and gives "/opt/zv/". A folder directly below the root, or a text without a
// slash, gives "/".
QString CLauncherApp::InstallRoot(const QString& programFolder) {
  QString folder = programFolder;
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  const qsizetype cut = folder.lastIndexOf(u'/');
  return cut <= 0 ? QStringLiteral("/") : folder.left(cut + 1);
}

// Only the last suffix of the program name is dropped: "zv" in "/opt/zv/bin" gives
// "/opt/zv/Data/zv.xml". An empty name, or one with nothing before its only dot, falls back to
// "ZV".
QString CLauncherApp::PlatformFilePath(const QString& programFolder, const QString& programName) {
  const QString base = programName.isEmpty() ? QStringLiteral("ZV") : QFileInfo(programName).completeBaseName();
  const QString name = (base.isEmpty() ? QStringLiteral("ZV") : base) + QStringLiteral(".xml");
  return InstallRoot(programFolder) + QStringLiteral("Data/") + name;
}

// The last recognised switch wins, while the first argument without a leading - or / becomes the
// file name. Register and unregister end here without taking the instance lock; embedding skips
// the registration but still runs the launcher.
bool CLauncherApp::InitInstance(const QStringList& arguments) {
  Switch action = Switch::None;
  QString fileName;
  for (const QString& argument : arguments) {
    const Switch s = SwitchOf(argument);
    if (s != Switch::None)
      action = s;
    else if (fileName.isNull() && !argument.startsWith(u'-') && !argument.startsWith(u'/'))
      fileName = argument;
  }
  // Comes before the registration and the lock, so a URL can be handed off even while another
  // instance runs.
  if (HandOffUrl(fileName)) return false;
  if (action == Switch::Unregister) {
    UnregisterTypeLibrary();
    return false;
  }
  if (action != Switch::Embedding) {
    RegisterTypeLibrary(m_programFolder + u'/' + m_programName);
    if (action == Switch::Register) return false;
  }
  if (!m_instance.Acquire()) {
    // Without a tray there is nothing to open the running client from: its window comes back.
    if (port::ui::DesktopHasTray() || !ShowRunningMainWindow()) ShowMessageBox(QString::fromUtf16(kAlreadyRunning));
    return false;
  }
  (void)Run();
  return false;
}

// Shows the failure box and passes the code through, so a step can report and leave in one
// statement.
DWORD CLauncherApp::Fail(DWORD code) {
  ShowMessageBox(StepFailureText(code));
  return code;
}

// A failed start skips both the loop and ShutDown, so the clean-up here covers whatever part of
// StartUp was reached. The sinks go before the core is let go, and the lock is released so that
// another launcher can start.
DWORD CLauncherApp::Run() {
  const DWORD failed = StartUp();
  if (failed != 0) {
    ReleaseSinks();
    m_idleObjects.Remove(&m_idleHandlers);
    m_coreCenter.reset();
    m_coreHolder = false;
    m_instance.release();
    // The log of a start that ended early is kept whole, as a normal end keeps it.
    m_services.logEnd();
    return failed;
  }
  RunMessageLoop();
  ShutDown();
  return 0;
}

// The steps run in a fixed order because later ones use what earlier ones set up. Each required
// step has its own code, which the failure box shows: 0xA1, for example, appears as 0x000000A1.
// Nothing is undone here; Run does that for every non-zero result.
DWORD CLauncherApp::StartUp() {
  StartupServices& s = m_services;
  s.logBegin();
  s.log(QStringLiteral("ASSERT"), QStringLiteral("...RELEASE ASSERT TEST... test str - 20101202m"));

  m_coreHolder = true;
  m_crashFilterSink = OwnerTimerSink<CLauncherApp>::Make(this, &CLauncherApp::OnCrashFilter);
  if (!s.loadVersionFile()) return Fail(0x20);

  const QString reporter = m_programFolder + QStringLiteral("/Crashpost");
  // A missing or failing crash reporter is only logged and the start goes on. The idle handler
  // that reinstalls the filters is added only when the installation worked.
  if (!QFileInfo::exists(reporter)) {
    s.log(QStringLiteral("crash"), QStringLiteral("there is no Crashpost"));
    s.log(QStringLiteral("crash"), QStringLiteral("init Crashpost failed!"));
  } else if (!s.installCrashHandler(reporter)) {
    s.log(QStringLiteral("crash"), QStringLiteral("init Crashpost failed!"));
  } else {
    s.addIdleHandler(m_crashFilterSink.get(), 0);
  }

  if (FAILED(s.createCoreCenter(m_coreCenter)) || !m_coreCenter) {
    s.log(QStringLiteral("Core"), QStringLiteral("Common"));
    return Fail(0x40);
  }
  if (!s.loadConfigFile(PlatformFilePath(m_programFolder, m_programName))) return Fail(0x50);
  if (!s.createFileView(QString(), QStringLiteral("OSRoot:"), 0, 0)) return Fail(0x60);
  if (!s.loadCoreConfigs()) return Fail(0x70);
  // Must come before the module configurations, whose paths begin with the platformmisc: alias
  // defined there.
  SetPathAliases();

  const QString misc = QStringLiteral("platformmisc:");
  // Only content.tdc is required. The results for netcfg.tdc and the user's file are ignored, so a
  // start without them still succeeds.
  if (!s.initModuleConfig(QStringLiteral("platform"), misc + QStringLiteral("content.tdc"), 1)) return Fail(0x90);
  (void)s.initModuleConfig(QStringLiteral("platform"), misc + QStringLiteral("netcfg.tdc"), 1);
  // The user's own settings (servers, for one) replace the installation's.
  if (const QString user = s.userSettingsFile(); !user.isEmpty())
    (void)s.initModuleConfig(QStringLiteral("platform"), user, 1);
  s.installSoundDevice();
  if (!s.initNetwork()) return Fail(0xA0);

  {
    ComPtr<IStkInfoStorage> stock;
    if (FAILED(s.getService(uuidof<IStkInfoStorage>(), stock.PutVoid())) || !stock) return Fail(0xA1);
    if (FAILED(stock->Init())) return Fail(0xA1);
  }
  {
    ComPtr<IUnknown> exitFlow;
    (void)s.getService(uuidof<IExitFlow>(), exitFlow.PutVoid());
    m_exitSink = ExitMemberSink<CLauncherApp>::Make(this, &CLauncherApp::OnHasConfirmExit);
    s.registerExtension(uuidof<IExitConfirmSink>(), m_exitSink.get());
  }

  m_trimSink = OwnerTimerSink<CLauncherApp>::Make(this, &CLauncherApp::OnTrimWorkingSet);
  m_trayRefreshSink = OwnerTimerSink<CLauncherApp>::Make(this, &CLauncherApp::OnRefreshTray);
  s.addIdleHandler(m_trimSink.get(), 0);
  if (!s.loadResourceLibrary()) return Fail(0xB1);

  {
    ComPtr<IAutoUpGrade> upgrade;
    if (FAILED(s.getService(uuidof<IAutoUpGrade>(), upgrade.PutVoid())) || !upgrade) {
      if (m_coreCenter) (void)m_coreCenter->Exit();
      return Fail(0xC0);
    }
    (void)upgrade->SetPromptSink(UpgradePromptSink::Make().get());
    // An installation downloaded earlier waits for this start: the upgrade program now runs it
    // and restarts the client, which quits without a failure box (nothing failed).
    if (upgrade->StartPendingInstall() == S_OK) {
      s.log(QStringLiteral("RKLog"), QStringLiteral("拉起待安装的安装程序，主程序自动退出！ \r\n"));
      if (m_coreCenter) (void)m_coreCenter->Exit();
      return 0xC0;
    }
  }
  {
    // The main-window manager creates the hidden main window and the login dialog.
    ComPtr<IHomedeckMgr> homedeck;
    if (FAILED(s.getService(uuidof<IHomedeckMgr>(), homedeck.PutVoid())) || !homedeck ||
        homedeck->Startup(&m_startWindow, 0) != S_OK)
      return Fail(0xD0);
  }
  s.setOnceTimer(500, m_trayRefreshSink.get(), kTrayRefreshTimer);
  // Add gives 1 for an object already listed, so a second registration also counts as a failed
  // step.
  if (m_idleObjects.Add(&m_idleHandlers) != 0) return Fail(0xF0);
  m_loadSink = OwnerTimerSink<CLauncherApp>::Make(this, &CLauncherApp::OnStartLoadThread);
  s.addIdleHandler(m_loadSink.get(), 0);
  return 0;
}

// Maps the alias names to real folders. User data goes below the documents folder and system data
// below the application data folder, so "/data" gives "/data/ZV/ZV/". When either folder is
// unknown, its aliases fall back to the install root. A failed alias does not stop the start,
// since the results are dropped.
void CLauncherApp::SetPathAliases() {
  StartupServices& s = m_services;
  const QString root = InstallRoot(m_programFolder);
  const QString documents = s.documentsFolder();
  const QString dataRoot = documents.isEmpty() ? root : EnsureFolder(documents + QStringLiteral("/My ZV Files/"));
  const QString appData = s.appDataFolder();
  const QString sysRoot = appData.isEmpty()
                              ? root + QStringLiteral("ZV/")
                              : EnsureFolder(EnsureFolder(appData + QStringLiteral("/ZV/")) + QStringLiteral("ZV/"));
  struct Alias {
    const char16_t* name;
    QString folder;
    int readOnly;
    int last;
  } aliases[] = {
      {u"GlobalDataRoot:", dataRoot, 0, 0},
      {u"GlobalDataRegistry:", dataRoot + QStringLiteral("Config"), 0, 0},
      {u"GlobalDataMisc:", dataRoot + QStringLiteral("Program"), 0, 1},
      {u"GlobalSysRoot:", sysRoot, 0, 0},
      {u"GlobalSysMisc:", sysRoot + QStringLiteral("Program"), 0, 0},
      {u"GlobalSysTemp:", sysRoot + QStringLiteral("Temp"), 0, 0},
      {u"platform:", root, 1, 0},
      {u"platformmisc:", root + QStringLiteral("Data"), 1, 0},
      {u"platformsys:", root + QStringLiteral("Skin"), 1, 0},
  };
  for (const Alias& a : aliases) (void)s.createFileView(a.folder, QString::fromUtf16(a.name), a.readOnly, a.last);

  ComPtr<IIMRegistry> registry;
  if (SUCCEEDED(s.getService(uuidof<IIMRegistry>(), registry.PutVoid())) && registry) {
    // The database path is written with the GlobalDataRegistry: alias, so it is resolved only
    // after the loop above has set the aliases up.
    BStr path(s.pureFile(QStringLiteral("GlobalDataRegistry:global.db")));
    (void)registry->SetAllUserPath(path.get());
  }
}

// Always returns 0, so the message loop makes one round each time it is about to wait.
LONG CLauncherApp::OnIdle(LONG) {
  m_idleObjects.Dispatch();
  return 0;
}

// Reached through the exit sink. It only starts the clock for the forced exit; a further
// confirmation sets the tick anew and so restarts the 15 seconds.
HRESULT CLauncherApp::OnHasConfirmExit() {
  m_confirmTick = GetTickCount();
  m_hasConfirmExit = true;
  m_services.log(QStringLiteral("PerfLog"), QStringLiteral("OnHasConfirmExit() !m_bHasConfirmExit:%1").arg(1));
  m_services.logFlush();
  return 0;
}

void CLauncherApp::RunMessageLoop() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  LONG idleCount = 0;
  // An idle round runs each time the queue is empty, as long as OnIdle asks for more.
  const auto idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
    while (OnIdle(idleCount++) != 0) {
    }
    idleCount = 0;
  });
  // After each batch of messages: the forced exit 15 seconds after the confirmation.
  const auto awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
    // The unsigned difference stays right when the tick counter wraps: confirmed at 0xFFFFF000 and
    // checked at 0x3000, it gives 0x4000, or 16384 ms, which is over the limit. The check runs
    // only when the dispatcher wakes, so the exit can come later than 15 seconds. It merely ends
    // exec(), and ShutDown still follows.
    if (m_hasConfirmExit && DWORD(GetTickCount() - m_confirmTick) > kForcedExitMs) {
      m_services.log(QStringLiteral("PerfLog"), QStringLiteral("超时强退了！！！"));
      m_services.logFlush();
      QCoreApplication::exit(0);
    }
  });
  QCoreApplication::exec();
  // Both connections must go before this function returns, because the idle one refers to the
  // local idleCount.
  QObject::disconnect(idle);
  QObject::disconnect(awake);
}

// The lock goes first, so a new launcher can start while this one is still closing. The idle
// object and the sinks follow, before COM and the core are shut down, so no call-back reaches the
// app during that time. The log is closed after its last entry, and the module exit comes last.
void CLauncherApp::ShutDown() {
  StartupServices& s = m_services;
  m_instance.release();
  m_idleObjects.Remove(&m_idleHandlers);
  ReleaseSinks();
  s.log(QStringLiteral("CCCSNPLog"), QStringLiteral("exit com beg\t%1").arg(s.serverTime()));
  s.exitCom();
  s.log(QStringLiteral("CCCSNPLog"), QStringLiteral("exit com end\t%1").arg(s.serverTime()));
  s.log(QStringLiteral("CCCSNPLog"), QStringLiteral("exit core beg\t%1").arg(s.serverTime()));
  if (m_coreCenter) (void)m_coreCenter->Exit();
  m_coreCenter.reset();
  m_coreHolder = false;
  s.log(QStringLiteral("CCCSNPLog"), QStringLiteral("exit core end\t%1").arg(s.serverTime()));
  s.logEnd();
  s.exitModule();
}

// Detaches each sink before dropping the reference, since the service it was registered with may
// still hold it and call late. Null sinks are skipped, so it works after a partial start and again
// from the destructor.
void CLauncherApp::ReleaseSinks() {
  for (auto* sink : {&m_trimSink, &m_trayRefreshSink, &m_crashFilterSink, &m_loadSink}) {
    if (*sink) (*sink)->Detach();
    sink->reset();
  }
  if (m_exitSink) m_exitSink->Detach();
  m_exitSink.reset();
}

// At the first idle time, once the sign-in window shows: what the start-up freed goes back.
HRESULT CLauncherApp::OnTrimWorkingSet(UINT) {
  m_services.trimWorkingSet();
  return 0;
}

// Half a second after start-up the tray shows the status icon (the tray manager starts then).
HRESULT CLauncherApp::OnRefreshTray(UINT) {
  ComPtr<ITrayMgr> tray;
  if (SUCCEEDED(m_services.getService(uuidof<ITrayMgr>(), tray.PutVoid())) && tray)
    tray->RefreshStatusIcon(0, BStr(u"ZV").get(), 0, 0);
  return 0;
}

HRESULT CLauncherApp::OnCrashFilter(UINT) {
  m_services.reinstallCrashFilters();
  return 0;
}

HRESULT CLauncherApp::OnStartLoadThread(UINT) {
  // The flag keeps a repeated idle call from starting a second load thread.
  if (!m_loadThreadStarted) {
    m_loadThreadStarted = true;
    StartLoadThread(m_programFolder);
  }
  return 0;
}

}  // namespace launcher
