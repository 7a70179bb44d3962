// What happens to a session from outside: upgrade orders, status changes, suspend and
// resume, the upgrade program's quit message, the message cache after sign-in and the
// network detection over several servers.
#include <QDirIterator>
#include <QTcpServer>

#include "interfaces/auto_upgrade.h"
#include "port/messages.h"
#include "session/cs_receiver_impl.h"
#include "session_fixture.h"
#include "storage/config.h"
#include "testing/manual_clock.h"

namespace {

using namespace session_test;

struct UpgradeCase {
  const char* name;
  // The sign-in command whose answer carries the order; flag is the kind of order the starter
  // receives.
  WORD command;
  BYTE flag;
  LONG userAgrees;
  LONG result;
  const char16_t* prompt;
  std::vector<QString> steps;
  int quits;
};

class UpgradeTest : public SessionTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, OrderOfTheServerDecidesWhetherTheSignInGoesOn) {
  const UpgradeCase& c = GetParam();
  m_service.setUpgrade(c.command, c.flag, u"http://127.0.0.1/patch/zv-3.2.exe"_s);
  testing_login::UpgradeState().userAgrees = c.userAgrees;
  const auto sink = login(u"alice"_s, kDigest);
  ASSERT_EQ(sink->codes, std::vector<LONG>{c.result}) << c.name;
  if (c.result != CallbackResult::Success) {
    EXPECT_EQ(sink->failure, ImLoginFailure::kUpgradeQuit) << c.name;
    EXPECT_EQ(sink->prompt, QString::fromUtf16(c.prompt)) << c.name;
    // A refused order ends the sign-in before command 3, the login itself, reaches the server.
    EXPECT_EQ(m_service.count(3), 0) << c.name;
  }
  const auto& upgrade = testing_login::UpgradeState();
  EXPECT_EQ(upgrade.orderedType, c.flag) << c.name;
  EXPECT_EQ(upgrade.url, u"http://127.0.0.1/patch/zv-3.2.exe"_s) << c.name;
  // Only flag 1 asks the user; flags 2 and 4 must be handled without a prompt.
  EXPECT_EQ(upgrade.prompts, c.flag == 1 ? 1 : 0) << c.name;
  EXPECT_EQ(upgrade.steps, c.steps) << c.name;
  EXPECT_EQ(m_quits, c.quits) << c.name;
}

// The lists are compared whole, so the order counts: path and settings have to be written before
// the upgrade program starts and can read them.
const std::vector<QString> kStartShown = {u"WriteInstallPath"_s, u"WriteUpgradeSettings"_s, u"StartUpgrader(shown)"_s};
const std::vector<QString> kStartHidden = {u"WriteInstallPath"_s, u"WriteUpgradeSettings"_s,
                                           u"StartUpgrader(hidden)"_s};

// Flag 1 ends the sign-in and quits the client whether or not the user agrees; agreeing only adds
// the visible start. Flag 4 starts the program hidden and lets the sign-in go on, while flag 2 is
// passed to the starter but causes no steps.
INSTANTIATE_TEST_SUITE_P(
    Orders, UpgradeTest,
    ::testing::Values(
        UpgradeCase{"required at command 1, declined", 1, 1, 0, CallbackResult::ServerError, u"升级需要返回1！", {}, 1},
        UpgradeCase{"required at command 2, accepted", 2, 1, 1, CallbackResult::ServerError, u"升级需要返回！",
                    kStartShown, 1},
        UpgradeCase{"in the background at command 2", 2, 4, 0, CallbackResult::Success, u"", kStartHidden, 0},
        UpgradeCase{"another kind", 2, 2, 0, CallbackResult::Success, u"", {}, 0}));

// Points the application data of this process at a temporary folder while it lives.
class DataHome {
 public:
  DataHome() : m_saved(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path())); }
  ~DataHome() {
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again instead of being set to nothing. This runs before m_dir deletes the folder.
    if (m_saved.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", m_saved);
  }
  // The first file of that name below the folder; empty when there is none.
  QString find(const QString& name) const {
    // Searches recursively, so the tests need not know which subfolder the files are written to.
    QDirIterator it(m_dir.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }

 private:
  QTemporaryDir m_dir;
  QByteArray m_saved;
};

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

TEST_F(SessionTest, KernelsUpgradeStarterTakesTheOrdersOfTheServer) {
  // The fixture's core is dropped, the centre before the core that supplied it, so that the
  // replacement is built after DataHome has redirected the data folder.
  m_center.reset();
  m_core.reset();
  DataHome data;
  m_core = std::make_unique<LoginCore>(std::initializer_list<WORD>{m_service.port()}, true);
  ASSERT_TRUE(m_core->ready());
  m_center = m_core->service<IIMCenter>();
  ASSERT_TRUE(m_center);

  // In the background: the settings for the upgrade program are written and the sign-in goes on.
  m_service.setUpgrade(2, 4, u"http://127.0.0.1/patch/zv-3.2.exe"_s);
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  const QString settings = data.find(u"Renewkit.ini"_s);
  ASSERT_FALSE(settings.isEmpty());
  const QString text = ReadText(settings);
  EXPECT_TRUE(text.contains(u"PatchURL=http://127.0.0.1/patch/zv-3.2.exe"_s)) << text.toStdString();
  // The version is the last path segment of the address: .../patch/zv-3.2.exe gives zv-3.2.exe.
  EXPECT_TRUE(text.contains(u"PatchVer=zv-3.2.exe"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"DUType=1"_s)) << text.toStdString();
  EXPECT_FALSE(data.find(u"RKInstallPath.dat"_s).isEmpty());
  EXPECT_EQ(m_quits, 0);

  // Required, with nobody to ask the user: the client quits and starts nothing.
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  // Without this removal the file left by the first order would still be found below, and the last
  // check could not show that the second order wrote nothing.
  ASSERT_TRUE(QFile::remove(settings));
  m_service.setUpgrade(2, 1, u"http://127.0.0.1/patch/zv-3.3.exe"_s);
  const auto sink = login(u"alice"_s, kDigest);
  ASSERT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_EQ(sink->failure, ImLoginFailure::kUpgradeQuit);
  EXPECT_EQ(m_quits, 1);
  EXPECT_TRUE(data.find(u"Renewkit.ini"_s).isEmpty());
  // Released here because data is destroyed at the end of this body, before TearDown runs; the
  // core would otherwise outlive its data folder.
  m_center.reset();
  m_core.reset();
}

TEST_F(SessionTest, EventWindowReachesTheUpgradeStarterAndItsQuitMessageLogsOut) {
  ASSERT_NE(centre().EventWindow(), nullptr);
  // The starter receives the window handle as a DWORD, so the expected value is narrowed the same
  // way; on a 64-bit build only the low 32 bits are compared.
  EXPECT_EQ(testing_login::UpgradeState().eventWindow, DWORD(reinterpret_cast<std::uintptr_t>(centre().EventWindow())));
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  ASSERT_EQ(m_center->IsOffline(), S_OK);

  (void)SendMessage(centre().EventWindow(), WM_UPGRADE_QUIT, 0, 0);
  // No event loop runs in between: the quit and the logout must be complete when SendMessage
  // returns.
  EXPECT_EQ(m_quits, 1);
  EXPECT_EQ(m_center->IsOffline(), S_FALSE);
  EXPECT_FALSE(centre().KeepAlive().IsKeepAliveRunning());
}

TEST_F(SessionTest, StatusChangesGoToTheServerWhileOnlineAndSignInAgainWhileOffline) {
  EXPECT_EQ(m_center->ChangeStatus(3), E_FAIL);  // never signed in
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});

  EXPECT_EQ(m_center->ChangeStatus(3), S_OK);
  EXPECT_EQ(testing_login::StatusState().status->selfStatus, 3);
  EXPECT_EQ(m_service.count(3), 1);  // no new sign-in

  EXPECT_EQ(m_center->ChangeStatus(0), S_OK);  // logout, reason 4
  EXPECT_EQ(m_center->IsOffline(), S_FALSE);
  EXPECT_FALSE(centre().KeepAlive().IsKeepAliveRunning());
  EXPECT_EQ(m_center->ChangeStatus(0), S_OK);  // already offline: nothing further

  // Returns S_OK once the new sign-in has been started, not finished, so the status is awaited
  // before anything else is checked.
  EXPECT_EQ(m_center->ChangeStatus(2), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return testing_login::StatusState().status->selfStatus == 2; }));
  // One login from the explicit sign-in and one from the status change make two.
  EXPECT_EQ(m_service.count(3), 2);
  WORD status = 0;
  (void)m_center->GetStatus(&status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(centre().KeepAlive().IsKeepAliveRunning());
}

TEST_F(SessionTest, SuspendLogsOutAndResumeSignsInWithTheStatusItHad) {
  IIMPowerEventSink* power = &centre();
  EXPECT_EQ(power->OnPowerEvent(0), S_OK);  // before any sign-in: ignored
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  ASSERT_EQ(m_center->ChangeStatus(3), S_OK);

  EXPECT_EQ(power->OnPowerEvent(0), S_OK);
  // The logout overwrites the status with 0, so the 3 expected after the resume must have been
  // remembered separately.
  EXPECT_EQ(testing_login::StatusState().status->selfStatus, 0);
  EXPECT_EQ(m_center->IsOffline(), S_FALSE);
  EXPECT_EQ(power->OnPowerEvent(1), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return testing_login::StatusState().status->selfStatus == 3; }));
  EXPECT_EQ(m_service.count(3), 2);
}

TEST_F(SessionTest, SuspendWhileSigningInCancelsAndTheResumeSignsInAfresh) {
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  // Keeps the next sign-in waiting at a known point, with its login sent and unanswered.
  m_service.setSilent(3, true);
  auto sink = ResultSink::Make();
  ASSERT_EQ(m_center->Relogin(sink.get()), S_OK);
  // The first sign-in sent one command 3, so a count of 2 means the second attempt is under way
  // and the suspend hits it in the middle.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_service.count(3) == 2; }));

  IIMPowerEventSink* power = &centre();
  EXPECT_EQ(power->OnPowerEvent(0), S_OK);
  // Cancellation reaches the sink within OnPowerEvent, and exactly once.
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Cancelled});
  // Starts as true, so a call that left the value untouched would fail the check.
  BOOL logining = 1;
  (void)m_center->IsLogining(&logining);
  EXPECT_FALSE(logining);
  // The cancelled sign-in is not running any more, so the resume signs in again.
  m_service.setSilent(3, false);
  EXPECT_EQ(power->OnPowerEvent(1), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_center->IsOffline() == S_OK; }));
  // Three sign-ins each began with command 1: the first, the cancelled one and the one after the
  // resume.
  EXPECT_EQ(m_service.count(1), 3);
}

// The message cache's stop and fire times (seconds) as the configuration gives them.
void SetMessageCache(WORD stop, WORD fire) {
  // Reads the platform data, changes two values and writes it back, so its other entries are kept.
  // Both tests call this before signing in, since the cache period is counted from the sign-in. A
  // failed ASSERT leaves only this helper, not the calling test.
  ComPtr<IBaseData> platform;
  ASSERT_EQ(BaseConfig::GetConfigData(u"platform"_s, platform.Put()), S_OK);
  platform->SetWord(u"SCOPE_MSGCACHE_STOPTIME", stop);
  platform->SetWord(u"SCOPE_MSGCACHE_FireTIME", fire);
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
}

TEST_F(SessionTest, MessageCacheHoldsPushesForTheComponentsThatAllowItThenReleasesThem) {
  // Created before the sign-in, so the cache's times pass only when the test advances the clock;
  // the sockets still need runUntil.
  testing_support::ScopedManualClock clock;
  SetMessageCache(2, 1);
  auto held = PushSink::Make();
  auto immediate = PushSink::Make();
  const ComPtr<IBaseData> heldConfig = PushConfig(u"", {u"26"});
  // "false" opts this component out of holding, although it listens to the same sub-command 26 as
  // the other.
  const ComPtr<IBaseData> immediateConfig = PushConfig(u"false", {u"26"});
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(held.get()), heldConfig.get());
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(immediate.get()),
                       immediateConfig.get());
  const auto receiver = m_core->service<ICSReceiver>();
  // The concrete class is needed for the cache queries; receiver keeps the object alive while this
  // reference is used.
  auto& cache = *static_cast<CCSReceiver*>(receiver.get());

  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_TRUE(cache.IsCaching());
  m_service.push(26, 5, "first");
  // Delivery to the immediate sink proves that the push has arrived, so the empty held sink below
  // means held back, not still on its way.
  ASSERT_TRUE(testing_support::runUntil([&] { return immediate->received.size() == 1; }));
  EXPECT_TRUE(held->received.empty());
  EXPECT_EQ(cache.CachedCount(), 1u);

  // From the fire time (1 s after the sign-in) on the held push is released, one per release
  // tick, to the held component only.
  clock->advance(1000);
  // Reaching the fire time only starts the release ticks; the first push comes out one cacheFireMs
  // later.
  EXPECT_TRUE(held->received.empty());
  clock->advance(Timings().cacheFireMs);
  ASSERT_EQ(held->received.size(), 1u);
  EXPECT_EQ(held->lastBody, QByteArray("first"));
  // Releasing a held push must not deliver it a second time to the component that already had it.
  EXPECT_EQ(immediate->received.size(), 1u);

  // After the stop time (2 s) every push goes straight through.
  EXPECT_TRUE(cache.IsCaching());
  // The clock stands at 1000 + cacheFireMs, so this step lands exactly on 2000 ms; with a tick of
  // 100 ms it would be 900. The tick has to stay below 1000 ms for this to hold.
  clock->advance(2000 - 1000 - Timings().cacheFireMs);
  EXPECT_FALSE(cache.IsCaching());
  m_service.push(26, 6, "second");
  ASSERT_TRUE(testing_support::runUntil([&] { return held->received.size() == 2 && immediate->received.size() == 2; }));
  EXPECT_EQ(cache.CachedCount(), 0u);
}

// Pushes held by the cache and pushes arriving once it has ended reach a component in the
// order they came: the held ones go first.
TEST_F(SessionTest, PushesAfterTheCacheEndedComeAfterTheHeldOnes) {
  testing_support::ScopedManualClock clock;
  // The stop time of 1 s comes before the fire time of 3 s, so no regular release tick happens and
  // both pushes are still held when the cache ends.
  SetMessageCache(1, 3);
  auto held = PushSink::Make();
  const ComPtr<IBaseData> heldConfig = PushConfig(u"", {u"9"});
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(held.get()), heldConfig.get());
  const auto receiver = m_core->service<ICSReceiver>();
  auto& cache = *static_cast<CCSReceiver*>(receiver.get());

  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  m_service.push(9, 5, "first", 10002);
  m_service.push(9, 6, "second", 10002);
  // Both must be in the cache before the clock moves; one arriving after the stop would not be a
  // held push and the order would prove nothing.
  ASSERT_TRUE(testing_support::runUntil([&] { return cache.CachedCount() == 2; }));
  clock->advance(1000);
  ASSERT_FALSE(cache.IsCaching());
  // Sent right after the end of the cache, to show that a direct push does not overtake the two
  // held ones.
  m_service.push(9, 7, "third", 10002);
  ASSERT_TRUE(testing_support::runUntil([&] { return held->bodies.size() == 3; }));
  EXPECT_EQ(held->bodies, (std::vector<QByteArray>{"first", "second", "third"}));
}

TEST_F(SessionTest, DetectionPicksTheAnsweringServerAndTriesItsNetworkFirst) {
  Timings().detectConnectTimeoutMs = 2000;
  // Bounds the wait for the mute server, which accepts the connection and so never trips the
  // connect limit.
  Timings().detectEchoTimeoutMs = 300;
  // Listening and closing again yields a port number that refuses connections.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const WORD closedPort = closed.serverPort();
  closed.close();
  QTcpServer mute;  // takes connections, never answers an echo
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
  const DWORD loopback = 0x0100007F;
  // The working server is listed last and shares type 2 with the mute one, so neither list
  // position nor net type alone identifies it.
  m_service.setServerList(
      {{loopback, closedPort, 1}, {loopback, WORD(mute.serverPort()), 2}, {loopback, m_service.port(), 2}});

  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  BYTE type = 0;
  (void)m_center->GetNetType(&type);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(m_service.count(2), 1);  // the detected server was tried first
  BStr state;
  ASSERT_EQ(m_center->DumpState(state.Put()), S_OK);
  // The list went in as closed, mute, service and must come out as service, mute, closed: the
  // detected server leads, the other server of its type 2 follows, and the type 1 server is last.
  const QString expected =
      u"m_listSessionSvrIPDump:\t127.0.0.1:%1 127.0.0.1:%2 127.0.0.1:%3 \r\n"_s.arg(m_service.port())
          .arg(mute.serverPort())
          .arg(closedPort);
  // Only the end of the dump is compared, so other state may precede the server list.
  EXPECT_TRUE(state.ToQString().endsWith(expected)) << state.ToQString().toStdString();
}

}  // namespace
