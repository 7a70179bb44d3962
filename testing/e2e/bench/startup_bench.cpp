// Start-up of the client as a user meets it: the launcher zv from its start to the sign-in
// window shown, and its resident memory after five idle seconds, each beside a bare Qt 6
// program showing one window. The client runs in a home of its own that has been used once,
// so the first run's component registration is not timed.
#include <optional>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "support/client_process.h"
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

bool StartClient(e2e::ClientProcess& client, const e2e::TestHome& home) {
  return client.start(home) && client.waitUntil([&] { return client.isShown(QString::fromUtf16(e2e::kLoginWindow)); });
}

void BM_StartupBesideBareWindow(benchmark::State& state) {
  e2e::TestHome home;
  e2e::ClientProcess client;
  if (!StartClient(client, home)) return state.SkipWithError("the sign-in window did not show");
  client.stop();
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
  for ([[maybe_unused]] auto _ : state) {
    BareWindow bare(home);
    if (!StartClient(client, home) || !bare.waitShown()) return state.SkipWithError("a window did not show");
    testing_support::runFor(kIdleMs);
    const double mine = ResidentMb(client.processId());
    const double theirs = ResidentMb(bare.pid());
    state.counters["project_rss_mb"] = mine;
    state.counters["anchor_rss_mb"] = theirs;
    state.counters["ratio"] = theirs > 0 ? mine / theirs : 0;
    client.stop();
  }
}
BENCHMARK(BM_IdleMemoryBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
