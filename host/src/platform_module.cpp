/*
 * Runs the host process: it registers or unregisters the host, or serves clients until it is told
 * to quit. HostServer and its objects report back through the lock and object counts and the count
 * observer. Apart from ExitPlatform, two rules end the serving: no live object and no registered
 * client is left, tested once the queued events are done, or 5 seconds have passed without a lock,
 * even if clients are still registered.
 */
#include "platform_module.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "host_server.h"
#include "marshald/registration.h"
#include "port/local_server.h"
#include "port/memory.h"
#include "port/post_to_main.h"
#include "port/process_info.h"
#include "port/registry.h"

namespace spanhost {

namespace {

constexpr int kMonitorTimeoutMs = 5000;
constexpr int kPauseBeforeExitMs = 1000;
constexpr int kInstanceWaitMs = 1000;
constexpr qsizetype kMaxAppPath = 260;  // 520 bytes of UTF-16

enum class Switch { None, Embedding, Automation, RegServer, UnregServer };

// The whole word must match, so /EMBEDDING passes and --Embedding does not.
Switch SwitchOf(const QString& argument) {
  if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/')) return Switch::None;
  const QString rest = argument.mid(1);
  if (rest.compare(u"Embedding", Qt::CaseInsensitive) == 0) return Switch::Embedding;
  if (rest.compare(u"Automation", Qt::CaseInsensitive) == 0) return Switch::Automation;
  if (rest.compare(u"RegServer", Qt::CaseInsensitive) == 0) return Switch::RegServer;
  if (rest.compare(u"UnregServer", Qt::CaseInsensitive) == 0) return Switch::UnregServer;
  return Switch::None;
}

}  // namespace

bool HasModuleSwitch(const QStringList& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const QString& a) { return SwitchOf(a) != Switch::None; });
}

CIMPlatformModule::CIMPlatformModule() {
  m_monitor.setSingleShot(true);
  m_monitor.setInterval(kMonitorTimeoutMs);
  connect(&m_monitor, &QTimer::timeout, this, [this] {
    // Lock does not stop the timer, so an object made during the 5 seconds is noticed only by this
    // test.
    if (m_lockCount == 0) PostQuit();
  });
}

CIMPlatformModule::~CIMPlatformModule() = default;

// The first RegServer or UnregServer switch decides and nothing is served; without one, the other
// switches lead to Serve.
HRESULT CIMPlatformModule::Run(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    switch (SwitchOf(argument)) {
      case Switch::UnregServer:
        return marshald::UnregisterHostServer() ? S_OK : E_FAIL;
      case Switch::RegServer:
        return marshald::RegisterHostServer(port::ProgramFilePath()) ? S_OK : E_FAIL;
      default:
        break;
    }
  }
  return Serve();
}

HRESULT CIMPlatformModule::Serve() {
  // One host per user: a second one waits briefly for the first to go, then gives up.
  const QString lockPath = marshald::HostLockPath();
  if (lockPath.isEmpty()) return E_FAIL;
  QElapsedTimer waited;
  waited.start();
  // The lock has to be held before Listen, which deletes the socket file. With 20 ms between
  // tries, this makes about 50 attempts at most.
  while (!m_instance.TryAcquire(lockPath)) {
    if (waited.elapsed() >= kInstanceWaitMs) return E_FAIL;
    QThread::msleep(20);
  }

  HostServer server(*this, marshald::CallerKey(), port::CurrentUserId());
  m_server = &server;
  server.GetAppList().SetCountObserver([this](std::size_t count) {
    m_registeredApps = count;
    ScheduleEndOfWorkTest();
  });
  // Without a socket no client can ever reach us, so there is nothing to serve.
  if (!server.Listen(marshald::HostSocketPath())) {
    m_server = nullptr;
    return E_FAIL;
  }
  port::TrimHeap();
  QCoreApplication::exec();
  m_server = nullptr;
  if (m_delayedShutdown) QThread::msleep(kPauseBeforeExitMs);
  m_instance.release();
  return S_OK;
}

void CIMPlatformModule::Lock() { ++m_lockCount; }

void CIMPlatformModule::Unlock() {
  if (--m_lockCount != 0) return;
  if (!m_delayedShutdown) {
    PostQuit();
    return;
  }
  // Each release to zero restarts the quiet period.
  m_monitor.start();
}

void CIMPlatformModule::ObjectCreated() {
  ++m_objectsCreated;
  ++m_objectsAlive;
}

void CIMPlatformModule::ObjectDestroyed() {
  --m_objectsAlive;
  ScheduleEndOfWorkTest();
}

void CIMPlatformModule::ScheduleEndOfWorkTest() {
  // Runs after the events already queued, so a message still waiting keeps us alive.
  port::PostToMain(this, [](CIMPlatformModule& module) {
    // The created count keeps a fresh host from ending before its first client has made an object.
    if (module.m_objectsCreated > 0 && module.m_objectsAlive == 0 && module.m_registeredApps == 0) module.PostQuit();
  });
}

void CIMPlatformModule::PostQuit() {
  // Posted, not called, so that the caller can finish its work and send its reply first.
  port::PostToMain(QCoreApplication::instance(), [](QCoreApplication&) { QCoreApplication::quit(); });
}

QString CIMPlatformModule::AppPath(DWORD number) {
  // The number goes in as decimal: category 2 and type 3 look up the subkey 131075.
  const QString key = QStringLiteral("SOFTWARE\\ZV\\DORSVC\\reg_app\\%1").arg(number);
  QString path =
      port::registry::Value(port::registry::Root::LocalMachine, key, QStringLiteral("AppPath")).value_or(QString());
  path.truncate(kMaxAppPath);
  while (path.endsWith(QChar(0))) path.chop(1);
  return path;
}

DWORD CIMPlatformModule::StartProcess(const QString& path) {
  qint64 pid = 0;
  // Started detached, so the program keeps running when the host ends. A path with spaces stays
  // one program name, as no arguments are split from it.
  if (!QProcess::startDetached(path, {}, {}, &pid)) return 0;
  return DWORD(pid);
}

}  // namespace spanhost
