// Start-up of the client as a user meets it: the launcher zv from its start to the sign-in
// window shown, its resident memory (with the host process it starts) after five idle seconds
// at the sign-in window and after signing in with the main window listing the buddies, each
// beside a bare Qt 6 program showing one window. The client runs in a home of its own that has
// been used once, so the first run's registration of its components and host is not measured.
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include "support/client_process.h"
#include "support/sign_in.h"
#include "testing/e2e/platform_process.h"
#include "testing/e2e/test_home.h"
#include "testing/event_loop.h"
#include "testing/side_by_side.h"

namespace {

constexpr int kIdleMs = 5000;

class BareWindow {
 public:
  explicit BareWindow(const e2e::TestHome& home) {
    m_process.setProcessEnvironment(home.environment());
    m_process.start(QStringLiteral(ZV_BIN_DIR "/zv_bare_window"), {});
  }
  ~BareWindow() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool waitShown() {
    return testing_support::runUntil(
               [&] {
                 (void)m_process.waitForReadyRead(1);
                 return m_process.readAllStandardOutput().contains("shown") ||
                        m_process.state() == QProcess::NotRunning;
               },
               60000) &&
           m_process.state() == QProcess::Running;
  }
  qint64 pid() const { return m_process.processId(); }

 private:
  QProcess m_process;
};

// The resident set of a process, in megabytes.
double ResidentMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const auto match =
      QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// The resident set of the host process the clients of `home` started (it runs detached, one
// per user runtime folder), in megabytes; 0 when none runs.
double HostResidentMb(const e2e::TestHome& home) {
  const QString host = QFileInfo(QStringLiteral(ZV_BIN_DIR "/spanhost")).canonicalFilePath();
  const QByteArray runtime = "XDG_RUNTIME_DIR=" + home.path(QStringLiteral("runtime")).toUtf8();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != host) continue;
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(runtime))
      return ResidentMb(pid);
  }
  return 0;
}

bool StartClient(e2e::ClientProcess& client, const e2e::TestHome& home) {
  return client.start(home) && client.waitUntil([&] { return client.isShown(QString::fromUtf16(e2e::kLoginWindow)); });
}

// Starts the client once and ends it, as the first start of an installation registers its
// components and the host process.
bool StartOnce(e2e::ClientProcess& client, const e2e::TestHome& home) {
  const bool shown = StartClient(client, home);
  client.stop();
  return shown;
}

// The client's and its host's resident memory after five idle seconds, beside the bare
// window's, as counters.
void ReportIdleMemory(benchmark::State& state, const e2e::ClientProcess& client, const e2e::TestHome& home,
                      const BareWindow& bare) {
  testing_support::runFor(kIdleMs);
  const double mine = ResidentMb(client.processId());
  const double host = HostResidentMb(home);
  const double theirs = ResidentMb(bare.pid());
  state.counters["project_rss_mb"] = mine;
  state.counters["host_rss_mb"] = host;
  state.counters["anchor_rss_mb"] = theirs;
  state.counters["ratio"] = theirs > 0 ? (mine + host) / theirs : 0;
}

void BM_StartupBesideBareWindow(benchmark::State& state) {
  e2e::TestHome home;
  e2e::ClientProcess client;
  if (!StartOnce(client, home)) return state.SkipWithError("the sign-in window did not show");
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    bool shown = false;
    mine.push_back(bench::Seconds([&] { shown = StartClient(client, home); }));
    client.stop();
    std::optional<BareWindow> bare;
    theirs.push_back(bench::Seconds([&] { shown = bare.emplace(home).waitShown() && shown; }));
    bare.reset();
    if (!shown) return state.SkipWithError("a window did not show");
    state.SetIterationTime(mine.back());
  }
  bench::Report(state, mine, theirs);
}
BENCHMARK(BM_StartupBesideBareWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleMemoryBesideBareWindow(benchmark::State& state) {
  e2e::TestHome home;
  e2e::ClientProcess client;
  if (!StartOnce(client, home)) return state.SkipWithError("the sign-in window did not show");
  for ([[maybe_unused]] auto _ : state) {
    BareWindow bare(home);
    if (!StartClient(client, home) || !bare.waitShown()) return state.SkipWithError("a window did not show");
    ReportIdleMemory(state, client, home, bare);
    client.stop();
  }
}
BENCHMARK(BM_IdleMemoryBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Signed in as a demo user against the local platform service, the main window listing her
// buddies and group.
void BM_SignedInMemoryBesideBareWindow(benchmark::State& state) {
  e2e::TestHome home;
  e2e::PlatformProcess platform;
  if (!platform.start(home)) return state.SkipWithError("the platform service did not start");
  e2e::ClientProcess client;
  if (!StartOnce(client, home)) return state.SkipWithError("the sign-in window did not show");
  for ([[maybe_unused]] auto _ : state) {
    BareWindow bare(home);
    if (!StartClient(client, home) || !bare.waitShown()) return state.SkipWithError("a window did not show");
    e2e::SignIn(client, QString::fromUtf16(e2e::kAlice.account), QString::fromUtf16(e2e::kAlice.password));
    QJsonArray items;
    if (!e2e::WaitUntilMainWindowLists(client, {e2e::kBob.uin, e2e::kCarol.uin, e2e::kDemoGroup}, items))
      return state.SkipWithError("the main window did not list the buddies");
    ReportIdleMemory(state, client, home, bare);
    client.stop();
  }
}
BENCHMARK(BM_SignedInMemoryBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
