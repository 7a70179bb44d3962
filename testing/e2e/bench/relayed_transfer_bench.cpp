// A file between two real clients that cannot reach each other directly: the local platform
// service stands as a firewall between them ("direct off": a TCP connect is refused, UDP
// datagrams are dropped), so their connection goes through the service's relay server. Timed
// from the receiver's acceptance: until the first bytes of the file are in the receiver's
// temporary file, and until the whole file landed. The first transfer between the two waits for
// the direct connectors to fail before the relay is tried; the anchor is the next transfer
// between the same clients, which goes to the relay at once.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "support/client_process.h"
#include "support/sign_in.h"
#include "testing/e2e/platform_process.h"
#include "testing/e2e/test_home.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kAcceptButton = 4104;
constexpr qint64 kFileBytes = 10 * 1024 * 1024;
// A transfer that has not ended within this is reported as an error, not waited for.
constexpr int kTransferLimitMs = 120000;
// A connection that ended on the relay marks the peer, in whole seconds, for the next
// connection to go to the relay at once; a mark made in the current second does not count yet.
constexpr qint64 kRelayMarkCountsAfterMs = 1000;

const QString kAliceWindow = QString::fromUtf16(e2e::kBob.name);
const QString kBobWindow = QString::fromUtf16(e2e::kAlice.name);

// A file of `size` bytes in the home's outbox, each byte depending on its offset.
QString WriteOffer(const e2e::TestHome& home, const QString& name, qint64 size) {
  if (!QDir().mkpath(home.path(u"outbox"_s))) return {};
  const QString path = home.path(u"outbox/"_s + name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray block(64 * 1024, '\0');
  for (qint64 at = 0; at < size; at += block.size()) {
    for (qsizetype i = 0; i < block.size(); ++i) block[i] = char(((at + i) * 131 + (at + i) / 977) & 0xFF);
    if (file.write(block.constData(), std::min<qint64>(block.size(), size - at)) < 0) return {};
  }
  return path;
}

// The path of the file named `name` under the home; empty while there is none.
QString Find(const e2e::TestHome& home, const QString& name) {
  for (QDirIterator it(home.path({}), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    if (const QString file = it.next(); it.fileName() == name) return file;
  return {};
}

// Waits until `reached` holds, asking it at most every few milliseconds (it reads the file
// system, and the clients being timed need the processors); the seconds since `since` then.
std::optional<double> SecondsUntil(e2e::ClientProcess& client, const QElapsedTimer& since,
                                   const std::function<bool()>& reached) {
  constexpr qint64 kLookEveryNs = 5'000'000;
  qint64 lastLook = -kLookEveryNs;
  double at = 0;
  const bool met = client.waitUntil(
      [&] {
        if (since.nsecsElapsed() - lastLook < kLookEveryNs) return false;
        lastLook = since.nsecsElapsed();
        if (!reached()) return false;
        at = double(since.nsecsElapsed()) / 1e9;
        return true;
      },
      kTransferLimitMs);
  return met ? std::optional<double>(at) : std::nullopt;
}

struct Timings {
  double firstBytes = 0;  // seconds from the acceptance
  double landed = 0;
};

class TwoClients {
 public:
  // The service behind its firewall, both clients signed in with their chat windows open.
  bool Start() {
    if (!m_aliceHome.ok() || !m_bobHome.ok() || !m_platform.start(m_aliceHome)) return false;
    m_platform.send(u"direct off"_s);
    if (!m_platform.waitForLine(u"direct off"_s)) return false;
    QDir().mkpath(QFileInfo(m_bobHome.settingsFile()).path());
    if (!QFile::copy(m_aliceHome.settingsFile(), m_bobHome.settingsFile())) return false;
    const QString login = QString::fromUtf16(e2e::kLoginWindow);
    for (const auto& pair : {std::pair{&m_alice, &m_aliceHome}, std::pair{&m_bob, &m_bobHome}}) {
      auto* client = pair.first;  // a named pointer: lambdas capture no structured binding in clang 14
      if (!client->start(*pair.second) || !client->waitUntil([&] { return client->isShown(login); })) return false;
    }
    e2e::SignIn(m_alice, e2e::kAlice);
    e2e::SignIn(m_bob, e2e::kBob);
    const QString main = QString::fromUtf16(e2e::kMainWindow);
    return m_alice.waitUntil([&] { return m_alice.isShown(main); }) &&
           m_bob.waitUntil([&] { return m_bob.isShown(main); }) &&
           e2e::OpenChat(m_alice, e2e::kBob.uin, kAliceWindow) && e2e::OpenChat(m_bob, e2e::kAlice.uin, kBobWindow);
  }

  // Alice offers a new file of `name`, Bob accepts it; empty when the transfer failed.
  std::optional<Timings> Transfer(const QString& name) {
    const QString offered = WriteOffer(m_aliceHome, name, kFileBytes);
    const QString partial = QFileInfo(name).completeBaseName() + u".tmp"_s;
    if (offered.isEmpty() || !m_alice.dropFiles(kAliceWindow, {offered}) ||
        !m_bob.waitUntil([&] { return m_bob.control(kBobWindow, kAcceptButton).value(u"visible"_s).toBool(); }))
      return std::nullopt;
    m_bob.click(kBobWindow, kAcceptButton);
    QElapsedTimer since;
    since.start();
    // The acceptance opens the temporary file at once; the final file takes its place.
    QString temporary;
    const auto opened = SecondsUntil(m_bob, since, [&] { return !(temporary = Find(m_bobHome, partial)).isEmpty(); });
    const QString whole = QFileInfo(temporary).dir().filePath(name);
    const auto flowing =
        opened ? SecondsUntil(m_bob, since,
                              [&] { return QFileInfo(temporary).size() > 0 || QFileInfo(whole).size() == kFileBytes; })
               : std::nullopt;
    if (flowing) m_sinceFlowing.start();
    const auto landed =
        flowing ? SecondsUntil(m_bob, since, [&] { return QFileInfo(whole).size() == kFileBytes; }) : std::nullopt;
    if (!landed) return std::nullopt;
    return Timings{*flowing, *landed};
  }

  // Waits until the relay mark the last transfer's connection left counts for the next
  // connection: the connection was up before the first bytes flowed.
  bool AwaitRelayMark() {
    return m_bob.waitUntil([&] { return m_sinceFlowing.elapsed() >= kRelayMarkCountsAfterMs; });
  }

  // Whether a relay room of the service carried the two clients' connection.
  bool Relayed() { return !m_platform.lines(u"relay-room "_s).isEmpty(); }

 private:
  e2e::TestHome m_aliceHome;
  e2e::TestHome m_bobHome;
  e2e::PlatformProcess m_platform;
  e2e::ClientProcess m_alice;
  e2e::ClientProcess m_bob;
  // Since the last transfer's first bytes flowed.
  QElapsedTimer m_sinceFlowing;
};

void BM_FirstRelayedTransferBesideTheNext(benchmark::State& state) {
  std::vector<double> firstBytes, nextFirstBytes, landed, nextLanded;
  int round = 0;
  for ([[maybe_unused]] auto _ : state) {
    TwoClients clients;
    if (!clients.Start()) return state.SkipWithError("the clients did not sign in");
    const auto first = clients.Transfer(u"first %1.dat"_s.arg(round));
    const auto next = first && clients.AwaitRelayMark() ? clients.Transfer(u"next %1.dat"_s.arg(round)) : std::nullopt;
    if (!first || !next) return state.SkipWithError("a transfer did not land");
    if (!clients.Relayed()) return state.SkipWithError("no relay room carried the transfers");
    firstBytes.push_back(first->firstBytes);
    landed.push_back(first->landed);
    nextFirstBytes.push_back(next->firstBytes);
    nextLanded.push_back(next->landed);
    state.SetIterationTime(first->firstBytes);
    ++round;
  }
  // The time to the first bytes is the row's own: project_us / anchor_us beside each other.
  bench::Report(state, firstBytes, nextFirstBytes);
  state.counters["project_landed_us"] = bench::Median(landed) * 1e6;
  state.counters["anchor_landed_us"] = bench::Median(nextLanded) * 1e6;
}
BENCHMARK(BM_FirstRelayedTransferBesideTheNext)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
