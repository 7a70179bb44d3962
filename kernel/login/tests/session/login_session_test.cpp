// Sign-in, session events and server pushes against the fake login service.
#include "common/time_util.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "kernel/login_sink_adapter.h"
#include "session/cs_receiver_impl.h"
#include "session/login_codecs.h"
#include "session/net_detector.h"
#include "session_fixture.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/manual_clock.h"

namespace {

using namespace session_test;

TEST_F(SessionTest, SignsInThroughTheThreeCommands) {
  // Timers under this clock move only when the test advances it, so the keep-alive can be checked
  // to the millisecond.
  testing_support::ScopedManualClock clock;
  const auto sink = login(u"alice"_s, kDigest);
  ASSERT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  // Each of the three sign-in commands reaches the server exactly once, so nothing was sent again
  // on the way.
  EXPECT_EQ(m_service.count(1), 1);
  EXPECT_EQ(m_service.count(2), 1);
  EXPECT_EQ(m_service.count(3), 1);
  DWORD uin = 0;
  ASSERT_EQ(m_center->GetUin(&uin), S_OK);
  EXPECT_EQ(uin, 10001u);
  LONG times = 0;
  (void)m_center->GetLoginSuccTimes(&times);
  EXPECT_EQ(times, 1);
  // S_OK is the answer while signed in; after a logout or a lost connection the later tests expect
  // S_FALSE. Go by these codes, not by the method's name.
  EXPECT_EQ(m_center->IsOffline(), S_OK);
  EXPECT_TRUE(centre().KeepAlive().IsKeepAliveRunning());
  EXPECT_TRUE(centre().KeepAlive().IsWatching());
  // The server saw the client as 10.0.0.1 (bytes 0A 00 00 01 on the wire).
  BStr state;
  ASSERT_EQ(m_center->DumpState(state.Put()), S_OK);
  EXPECT_TRUE(state.ToQString().contains(u"m_strClientIp_Net:\t10.0.0.1:4321"_s)) << state.ToQString().toStdString();
  // The account's lists are asked for: buddies (11), channels (18) and discussions (19).
  EXPECT_TRUE(testing_support::runUntil(
      [&] { return m_service.count(11) == 1 && m_service.count(18) == 1 && m_service.count(19) == 1; }));
  // The keep-alive timer's request: the session's sender now talks to the server under the
  // session key.
  clock->advance(Timings().keepAliveMs - 1);
  // One millisecond short of the interval nothing may be under way; the next millisecond must send
  // the request.
  EXPECT_FALSE(centre().KeepAlive().IsPending());
  clock->advance(1);
  EXPECT_TRUE(centre().KeepAlive().IsPending());
  // Both conditions are needed: the count shows that the request reached the server, the cleared
  // pending flag that its reply came back.
  EXPECT_TRUE(testing_support::runUntil([&] { return m_service.count(5) == 1 && !centre().KeepAlive().IsPending(); }));
  // The login body never carries the password digest itself.
  EXPECT_FALSE(m_service.lastLoginBody().contains(kDigest));
  // The digest is looked for both as raw bytes and as hexadecimal text.
  EXPECT_FALSE(m_service.lastLoginBody().contains(kDigest.toHex()));
}

// A component that hears the login events through the adapter.
class LoginWatcher {
 public:
  HRESULT Started() {
    events.push_back(u"start"_s);
    return S_OK;
  }
  HRESULT Succeeded(LONG offline, LONG times) {
    events.push_back(u"succ %1 %2"_s.arg(offline).arg(times));
    return S_OK;
  }
  QStringList events;
};

TEST_F(SessionTest, LoginEventsReachAdaptedComponentsInOrder) {
  LoginWatcher watcher;
  // The null in the middle leaves that event without a handler, so the watcher hears only starts
  // and successes.
  auto adapter =
      CLoginEventSinkAdapter<LoginWatcher>::Make(&watcher, &LoginWatcher::Started, nullptr, &LoginWatcher::Succeeded);
  ComPtr<IUnknown> provider;
  // The adapter hands out just the interface it adapts; asking for another event sink must fail
  // instead of giving a pointer of the wrong type.
  EXPECT_EQ(adapter->HandOut(uuidof<IIMNetEventSink>(), provider.Put()), E_NOINTERFACE);
  ASSERT_EQ(adapter->HandOut(uuidof<IIMLoginEventSink>(), provider.Put()), S_OK);
  m_core->registerSink(uuidof<IIMLoginEventSink>(), provider.get());

  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  // The second figure is the count of successful sign-ins. It goes from 1 to 2 across the logout,
  // so logging out does not reset it.
  EXPECT_EQ(watcher.events, (QStringList{u"start"_s, u"succ 0 1"_s, u"start"_s, u"succ 0 2"_s}));
  // A detached adapter answers 0 and reaches nobody.
  adapter->Detach();
  // The adapter is still registered with the core and may still be called, so after Detach it must
  // answer without touching the watcher.
  EXPECT_EQ(adapter->OnLoginSucc(0, 3), 0);
  EXPECT_EQ(watcher.events.size(), 4);
}

TEST_F(SessionTest, WrongPasswordEndsWithTheServersRefusal) {
  // The digest has the right form but belongs to another password, so the refusal comes from the
  // server and carries its code.
  const auto sink = login(u"alice"_s, QCryptographicHash::hash("wrong", QCryptographicHash::Md5));
  ASSERT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_EQ(sink->failure, ImLoginFailure::kRefused);
  EXPECT_EQ(sink->serverCode, 0x15u);
  // Set to 1 beforehand, so a call that wrote nothing would fail the check below.
  BOOL logining = 1;
  (void)m_center->IsLogining(&logining);
  EXPECT_FALSE(logining);
  // A later sign-in is not blocked.
  EXPECT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
}

// Runs once for each entry of kUnansweredCommands, which pairs a command the server leaves
// unanswered with the failure the sign-in must report.
class SilenceTest : public SessionTest, public ::testing::WithParamInterface<UnansweredCommand> {};

TEST_P(SilenceTest, UnansweredCommandEndsWithItsFailure) {
  // Silenced before the sign-in begins; the commands ahead of it are still answered, so the
  // sign-in gets exactly as far as this step.
  m_service.setSilent(GetParam().command, true);
  const auto sink = login(u"alice"_s, kDigest);
  ASSERT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
  EXPECT_EQ(sink->failure, GetParam().failure);
  BOOL logining = 1;
  (void)m_center->IsLogining(&logining);
  EXPECT_FALSE(logining);
}

INSTANTIATE_TEST_SUITE_P(Steps, SilenceTest, kUnansweredCommands);

// The first sign-in is what makes the second possible: it leaves a session server to fall back on
// once command 1 gets no answer.
TEST_F(SessionTest, SilentBalanceServerFallsBackToTheRememberedSessionServer) {
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  m_service.setSilent(1, true);
  const auto sink = login(u"alice"_s, kDigest);
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  // One for each sign-in: the fallback skips only the balance server's answer and still goes
  // through command 2.
  EXPECT_EQ(m_service.count(2), 2);
  // The silent balance server left the list.
  EXPECT_TRUE(centre().BalanceServers().Entries().empty());
}

TEST_F(SessionTest, KickOffLogsOutAndStopsTheWatch) {
  auto events = NetEvents::Make();
  m_core->registerSink(uuidof<IIMNetEventSink>(), static_cast<IIMNetEventSink*>(events.get()));
  // The centre's own sink is registered for 0xff03, the sub-command under which it expects the
  // kick-off.
  const ComPtr<IBaseData> config = PushConfig(u"false", {u"0xff03"});
  ComPtr<IIMComponent> component;
  ASSERT_EQ(m_center.As(component), S_OK);
  ComPtr<IUnknown> pushSink;
  // The centre hands out its push sink as an extension; the test registers it with the core by
  // hand, and must do so before the server pushes.
  ASSERT_EQ(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, pushSink.Put()), S_OK);
  m_core->registerSink(uuidof<ICSReceiverSink>(), pushSink.get(), config.get());

  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  m_service.pushKickOff(u"您的账号在别处登录"_s, 77);
  // The push travels over a real connection, so the event loop has to run until it arrives.
  ASSERT_TRUE(testing_support::runUntil([&] { return !events->kicked.isEmpty(); }));
  EXPECT_EQ(events->kicked, u"您的账号在别处登录"_s);
  EXPECT_EQ(testing_login::StatusState().status->selfStatus, 0);
  EXPECT_FALSE(centre().KeepAlive().IsKeepAliveRunning());
  // The watch ends as well, unlike after a lost keep-alive: the server closed this session on
  // purpose, and a network that is up must not be reported as restored.
  EXPECT_FALSE(centre().KeepAlive().IsWatching());
}

TEST_F(SessionTest, KeepAliveLossLogsOutAndKeepsWatchingTheNetwork) {
  testing_support::ScopedManualClock clock;
  auto events = NetEvents::Make();
  m_core->registerSink(uuidof<IIMNetEventSink>(), static_cast<IIMNetEventSink*>(events.get()));
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  // Silenced only after the sign-in, so that the session stands and just its keep-alive goes
  // unanswered.
  m_service.setSilent(5, true);
  clock->advance(Timings().keepAliveMs);
  // Waits for the request to reach the server before the clock moves on; otherwise it could time
  // out before it was ever counted.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_service.count(5) == 1; }));
  clock->advance(100);  // no retries: the request times out at the sender's first tick
  ASSERT_EQ(events->lost, 1);
  EXPECT_EQ(testing_login::StatusState().status->selfStatus, 0);
  EXPECT_TRUE(centre().KeepAlive().IsLost());
  // The watch must outlive the loss, because its checks are what report the network back below.
  EXPECT_TRUE(centre().KeepAlive().IsWatching());
  // Two "up" checks in a row report the network back.
  clock->advance(Timings().netCheckMs);
  // A single good check is not enough, so a network that comes and goes is not reported as
  // restored too early.
  EXPECT_EQ(events->restored, 0);
  clock->advance(Timings().netCheckMs);
  EXPECT_EQ(events->restored, 1);
}

TEST_F(SessionTest, ClosedSessionConnectionIsALostNetworkAtOnce) {
  auto events = NetEvents::Make();
  m_core->registerSink(uuidof<IIMNetEventSink>(), static_cast<IIMNetEventSink*>(events.get()));
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  // The server goes: the loss is told long before the next keep-alive, a minute away.
  m_service.server().dropConnections();
  ASSERT_TRUE(testing_support::runUntil([&] { return events->lost == 1; }));
  // Signed out as soon as the loss is told; compare the S_OK expected after a sign-in.
  EXPECT_EQ(m_center->IsOffline(), S_FALSE);
  EXPECT_TRUE(centre().KeepAlive().IsLost());
}

// No server anywhere: the failure is found while Login still runs, yet reaches the caller's
// sink only after the call returned; nothing stays busy, so the next sign-in starts afresh.
TEST_F(SessionTest, FailureFoundDuringTheCallArrivesAfterItAndTheNextSignInStarts) {
  // The centre is released before the core that made it, and the old core is gone before the new
  // one is made, so the two never run side by side.
  m_center.reset();
  m_core.reset();
  ComPtr<IBaseData> platform;
  ASSERT_TRUE(BaseData::CreateData(platform.Put()));
  platform->SetStr(u"NET_LOGIN_IP_0", u"");
  // Put in place before the new core is created, so that the core starts under this setting.
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
  m_core = std::make_unique<LoginCore>(std::initializer_list<WORD>{});
  ASSERT_TRUE(m_core->ready());
  m_center = m_core->service<IIMCenter>();
  ASSERT_TRUE(m_center);
  // The second round shows that the first failure left nothing behind that would block or change a
  // sign-in.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto sink = ResultSink::Make();
    BStr account(u"alice"_s);
    // Login answers S_OK although the attempt is bound to fail: the return value says only that it
    // began, and the outcome goes to the sink.
    ASSERT_EQ(
        m_center->Login(account.get(), reinterpret_cast<const BYTE*>(kDigest.constData()), 1, 0, FALSE, sink.get()),
        S_OK);
    // Nothing has run the event loop since the call, so a code found here would have been
    // delivered from inside Login.
    EXPECT_TRUE(sink->codes.empty()) << attempt;
    BOOL logining = 0;
    (void)m_center->IsLogining(&logining);
    // The sign-in counts as running until the sink has been told, even though its failure is
    // already known.
    EXPECT_TRUE(logining) << attempt;
    ASSERT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); })) << attempt;
    EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::ServerError});
    EXPECT_EQ(sink->failure, ImLoginFailure::kNoSessionServer);
    EXPECT_EQ(sink->prompt, u"GetSessionSvrIP都失败了！"_s);
    (void)m_center->IsLogining(&logining);
    EXPECT_FALSE(logining);
  }
  // The failure came without any request: the fake service was not asked once.
  EXPECT_EQ(m_service.count(1), 0);
}

// A logout by choice ends both the keep-alive and the watch, whereas a lost keep-alive stops only
// the session and goes on watching.
TEST_F(SessionTest, LogoutTheUserChoseStopsTheNetworkWatch) {
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(m_center->Logout(ImLogoutReason::kProgramQuit), S_OK);
  EXPECT_FALSE(centre().KeepAlive().IsWatching());
  EXPECT_FALSE(centre().KeepAlive().IsKeepAliveRunning());
  EXPECT_EQ(m_center->IsOffline(), S_FALSE);
}

TEST_F(SessionTest, AnotherAccountGetsItsOwnStoresAndTheSameAccountKeepsThem) {
  // Bob has the same digest as alice, so only the account number, 10002 against 10001, can tell
  // their stores apart.
  m_service.addAccount(u"bob"_s, kDigest, 10002);
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  const QString aliceRoot = StorageBase::File::ConvertToPureFile(u"UserDataRoot:"_s);
  // The folder is named after the account's number, not after the name typed at sign-in.
  EXPECT_TRUE(aliceRoot.endsWith(u"/Profile/10001/"_s)) << aliceRoot.toStdString();
  const auto info = m_core->service<IIMInfoStorage>();
  ASSERT_TRUE(info);
  ComPtr<IIMInfoAspect> aspect;
  ASSERT_EQ(info->GetAspect(BStr(u"Contact").get(), BStr(u"IMInfo").get(), aspect.Put()), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_EQ(aspect->GetOrCreateData(42, record.Put()), S_OK);
  // Marks the aspect as changed, so that the record has to be saved when the account changes; the
  // check for private.db below depends on it.
  EXPECT_EQ(aspect->SetModified(), S_OK);
  const auto registry = m_core->service<IIMRegistry>();
  ComPtr<IIMRegistryKey> settings;
  ASSERT_EQ(registry->RegisterDomain(BStr(u"Mine").get(), 0, REG_SCOPE_CURRENTUSER, settings.Put()), S_OK);
  // A value only alice's registry holds. Bob opens the same domain name later and must not find
  // it.
  EXPECT_EQ(settings->SetDWord(BStr(u"dwOwner").get(), 10001), S_OK);

  // The same account again keeps every store.
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  LONG times = 0;
  (void)m_center->GetLoginSuccTimes(&times);
  EXPECT_EQ(times, 2);
  // Still one after two sign-ins: the history is opened when the account changes, not at each
  // sign-in.
  EXPECT_EQ(testing_login::HistoryState().opens.size(), 1u);
  EXPECT_EQ(testing_login::StatusState().selfUinUpdates, 1);
  ComPtr<IIMInfoAspect> same;
  ASSERT_EQ(info->GetAspect(BStr(u"Contact").get(), BStr(u"IMInfo").get(), same.Put()), S_OK);
  // The same object, not just equal data, so components may keep an aspect across a new sign-in of
  // the same account.
  EXPECT_EQ(same.get(), aspect.get());

  // Another account gets its own folders, registry, info storage and history.
  (void)m_center->Logout(ImLogoutReason::kProgramQuit);
  ASSERT_EQ(login(u"bob"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  const QString bobRoot = StorageBase::File::ConvertToPureFile(u"UserDataRoot:"_s);
  EXPECT_TRUE(bobRoot.endsWith(u"/Profile/10002/"_s)) << bobRoot.toStdString();
  EXPECT_TRUE(StorageBase::File::ConvertToPureFile(u"UserSysRoot:"_s).contains(u"/Users/10002/"_s));
  ComPtr<IIMInfoAspect> bobs;
  ASSERT_EQ(info->GetAspect(BStr(u"Contact").get(), BStr(u"IMInfo").get(), bobs.Put()), S_OK);
  // Comparing addresses is sound because `aspect` still holds alice's object, so its address
  // cannot have been used again for bob's.
  EXPECT_NE(bobs.get(), aspect.get());
  // GetData only looks, where GetOrCreateData would have made the record, so this shows that
  // alice's entry 42 is not in bob's storage.
  EXPECT_EQ(bobs->GetData(42, record.Put()), E_NOTFOUND);
  EXPECT_TRUE(QFile::exists(aliceRoot + u"private.db"_s));  // alice's record went to alice's file
  ComPtr<IIMRegistryKey> bobSettings;
  ASSERT_EQ(registry->RegisterDomain(BStr(u"Mine").get(), 0, REG_SCOPE_CURRENTUSER, bobSettings.Put()), S_OK);
  DWORD owner = 0;
  EXPECT_EQ(bobSettings->GetDWord(BStr(u"dwOwner").get(), &owner), E_BD_NOTFOUND);
  EXPECT_EQ(testing_login::StatusState().selfUinUpdates, 2);
  ASSERT_EQ(testing_login::HistoryState().opens.size(), 2u);
  const auto& history = testing_login::HistoryState().opens;
  EXPECT_EQ(history[0].path, aliceRoot + u"history.db"_s);
  EXPECT_EQ(history[1].path, bobRoot + u"history.db"_s);
  EXPECT_TRUE(history[0].key.endsWith(u"2711"_s));  // 10001 in hexadecimal
  EXPECT_TRUE(history[1].key.endsWith(u"2712"_s));
  // The key's length is fixed and the account's number fills only its end.
  EXPECT_EQ(history[1].key.size(), 36);
}

TEST_F(SessionTest, PushesReachTheComponentsRegisteredForTheirSubCommand) {
  auto groups = PushSink::Make();
  auto others = PushSink::Make();
  // One sub-command is written in hexadecimal (0x1A is 26) and the other in decimal, so both ways
  // of writing are matched against real pushes.
  const ComPtr<IBaseData> groupConfig = PushConfig(u"FALSE", {u"0x1A"});
  const ComPtr<IBaseData> otherConfig = PushConfig(u"false", {u"27"});
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(groups.get()), groupConfig.get());
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(others.get()), otherConfig.get());
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});

  m_service.push(26, 5, "group-news");
  ASSERT_TRUE(testing_support::runUntil([&] { return groups->received.size() == 1; }));
  EXPECT_EQ(groups->lastBody, QByteArray("group-news"));
  EXPECT_TRUE(others->received.empty());
  // The same sender and sequence again is a repeat, whatever its sub-command.
  m_service.push(27, 5, "again");
  m_service.push(27, 6, "other");
  // "again" was sent before "other" on the same connection, so once "other" is here the repeat has
  // already been dropped and cannot turn up late.
  ASSERT_TRUE(testing_support::runUntil([&] { return others->received.size() == 1; }));
  EXPECT_EQ(others->lastBody, QByteArray("other"));
  EXPECT_EQ(groups->received.size(), 1u);
}

// A push repeats only when its sender's number came before over the same connection: a server
// may number pushes by their sender's own count, or each connection's afresh.
TEST_F(SessionTest, APushRepeatsOnlyItsSendersNumberOverOneConnection) {
  // One component takes all the pushes here, so the order of its bodies shows exactly which ones
  // were let through.
  auto messages = PushSink::Make();
  const ComPtr<IBaseData> config = PushConfig(u"false", {u"9"});
  m_core->registerSink(uuidof<ICSReceiverSink>(), static_cast<ICSReceiverSink*>(messages.get()), config.get());
  ASSERT_EQ(login(u"alice"_s, kDigest)->codes, std::vector<LONG>{CallbackResult::Success});
  m_service.push(9, 5, "bob's fifth", 10002);
  m_service.push(9, 5, "carol's fifth", 10003);
  m_service.push(9, 5, "bob's fifth", 10002);
  m_service.push(9, 6, "bob's sixth", 10002);
  // Four pushes, three expected: the third repeats number 5 of sender 10002, while the same number
  // from 10003 is a push of its own. Bob's sixth is sent last, so a repeat let through would
  // already be in the list.
  ASSERT_TRUE(testing_support::runUntil([&] { return messages->bodies.size() >= 3; }));

  m_service.server().dropConnections();
  // Relogin must wait until the client has noticed the loss, not merely until the server has
  // closed its side.
  ASSERT_TRUE(testing_support::runUntil([&] { return centre().KeepAlive().IsLost(); }));
  auto again = ResultSink::Make();
  ASSERT_EQ(m_center->Relogin(again.get()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !again->codes.empty(); }));
  ASSERT_EQ(again->codes, std::vector<LONG>{CallbackResult::Success});
  // Sender 10002 already used number 5, but over the closed connection, so this push must get
  // through.
  m_service.push(9, 5, "numbered afresh on the new connection", 10002);
  ASSERT_TRUE(testing_support::runUntil([&] { return messages->bodies.size() >= 4; }));
  EXPECT_EQ(messages->bodies, (std::vector<QByteArray>{"bob's fifth", "carol's fifth", "bob's sixth",
                                                       "numbered afresh on the new connection"}));
}

// ---- pure parts ----

TEST(LoginCodecs, RepliesReadAddressesAsTheyLieOnTheWire) {
  ComPtr<IProtocolParseBase> codec;
  ASSERT_EQ(CPacketFieldCoder::Create<CCSSelectServerCodec>(codec.Put()), S_OK);
  const QByteArray body = QByteArray::fromHex(
      "00000000"
      "00"
      "00"
      "00"
      "02"
      "00"
      "C0A80102"
      "1F90"
      "05"
      "00"
      "0A000001"
      "0050"
      "02");
  CBuffer buffer(body.constData(), DWORD(body.size()));
  ComPtr<IBaseData> reply;
  ASSERT_EQ(codec->Decode(buffer.GetBuffer(), reply.Put(), nullptr), S_OK);
  ComPtr<IBaseArray> servers;
  ASSERT_EQ(reply->GetArray(u"SERVER_NUM", servers.Put()), S_OK);
  const auto records = ReadServerRecords(servers.get());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].address, u"192.168.1.2"_s);
  EXPECT_EQ(records[0].port, 8080);
  EXPECT_EQ(records[0].netType, 1);  // 5 is taken as telecom
  EXPECT_EQ(records[1].address, u"10.0.0.1"_s);
  EXPECT_EQ(records[1].netType, 2);
}

TEST(LoginCodecs, RefusedReplyHoldsOnlyCodeAndMessage) {
  ComPtr<IProtocolParseBase> codec;
  ASSERT_EQ(CPacketFieldCoder::Create<CCSPreLoginCodec>(codec.Put()), S_OK);
  // The literal's suffix keeps the zero byte that ends the message; appended as a plain C string,
  // the text would stop before it.
  const QByteArray body = QByteArray::fromHex("00000010") + "no\0"_ba;
  CBuffer buffer(body.constData(), DWORD(body.size()));
  ComPtr<IBaseData> reply;
  ASSERT_EQ(codec->Decode(buffer.GetBuffer(), reply.Put(), nullptr), S_OK);
  INT count = 0;
  (void)reply->GetCount(&count);
  // A result other than zero ends the decoding after the message, so the fields of a successful
  // reply are absent, not empty.
  EXPECT_EQ(count, 2);
}

TEST(LoginCodecs, BodyKeyIsRebuiltFromItsOffsets) {
  CBuffer key;
  // The offsets are random but returned packed into one DWORD, and from that number alone the
  // server's side must arrive at the same key.
  const DWORD offsets = LoginKeys::DrawBodyKey(key);
  EXPECT_EQ(key.ToByteArray(), FakeLoginService::BodyKey(offsets));
  // Takes the four offsets out one byte at a time, at shifts 0, 8, 16 and 24; each must stay in
  // the range 0 to 254.
  for (int shift = 0; shift < 32; shift += 8) EXPECT_LT((offsets >> shift) & 0xFF, 255u);
}

TEST(LoginCodecs, BodyKeyFollowsTheConfiguredKeyText) {
  QByteArray text;
  for (int i = 0; i < 262; ++i) text.append(char('A' + i % 26));
  // Each call puts a fresh platform setting in place of the one before, so the second call leaves
  // nothing of the first text.
  const auto setKeyText = [](const QByteArray& value) {
    ComPtr<IBaseData> platform;
    ASSERT_TRUE(BaseData::CreateData(platform.Put()));
    platform->SetStr(u"LOGIN_KEY_TEXT", BaseData::Wide(QString::fromUtf8(value)));
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
  };
  setKeyText(text);
  CBuffer key;
  // The same text must be given to both sides: with the built-in text the server would take other
  // bytes from the same offsets.
  DWORD offsets = LoginKeys::DrawBodyKey(key);
  EXPECT_EQ(key.ToByteArray(), FakeLoginService::BodyKey(offsets, text));
  // An empty setting is the built-in text.
  setKeyText({});
  offsets = LoginKeys::DrawBodyKey(key);
  EXPECT_EQ(key.ToByteArray(), FakeLoginService::BodyKey(offsets));
}

struct OrderCase {
  BYTE type;
  // Also the position in `types`, whose entries become the records' network types.
  int best;  // index of the detected server, -1 for none
  std::vector<BYTE> types;
  std::vector<int> expected;
};

TEST(SessionServerOrder, DetectedFirstThenOwnNetworkReversedThenTheRest) {
  // In the first case server 3 was detected and leads; 2 and 0 share type 1 and follow in reverse,
  // and 1 is left for the end. In the second nothing was detected, so type 2 gives 2, 1 and then
  // 0.
  const OrderCase cases[] = {
      {1, 3, {1, 2, 1, 1}, {3, 2, 0, 1}},
      {2, -1, {1, 2, 2}, {2, 1, 0}},
  };
  for (const OrderCase& c : cases) {
    std::vector<SessionServerRecord> records;
    for (std::size_t i = 0; i < c.types.size(); ++i)
      records.push_back({QString::number(i), WORD(1000 + i), DWORD(i + 1), c.types[i]});
    // Address 0 stands for "none detected". It cannot match a record by accident, because the
    // records' addresses start at 1.
    const DWORD ip = c.best < 0 ? 0 : records[std::size_t(c.best)].ip;
    const WORD port = c.best < 0 ? 0 : records[std::size_t(c.best)].port;
    const auto ordered = OrderSessionServers(c.type, ip, port, records);
    std::vector<int> got;
    // The address text holds the record's original index, which turns the sorted list back into
    // comparable numbers.
    for (const auto& r : ordered) got.push_back(r.address.toInt());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(NetDetection, ScoreIsTheMeanOfTheMiddleFour) {
  const DWORD silent[5] = {kProbeFailed, kProbeFailed, kProbeFailed, kProbeFailed, kProbeFailed};
  // One good figure beside five failed probes does not make a server usable.
  EXPECT_EQ(ProbeScore(1200, silent), kProbeFailed);
  const DWORD echoes[5] = {100, 200, 300, 400, 500};
  // The first argument counts as a sixth value: of 100 to 600 the lowest and the highest are
  // dropped, and the other four give 350.
  EXPECT_EQ(ProbeScore(600, echoes), (200u + 300 + 400 + 500) / 4);
}

TEST(PushMatch, CmdTextsAsTheConfigurationWritesThem) {
  // The 0x prefix counts in either case, but only at the very start. Decimal text may have leading
  // spaces or a plus and ends at the first character that is no digit, so " 0x1A" yields just the
  // 0 before the x.
  const struct {
    const char16_t* text;
    DWORD value;
  } cases[] = {{u"0x1A", 26}, {u"0X1a", 26}, {u"26", 26}, {u"+26", 26}, {u"  26", 26}, {u"26abc", 26}, {u" 0x1A", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CNetReceiverExtensionAgentMatch::ParseCmd(QString::fromUtf16(c.text)), c.value)
        << QString::fromUtf16(c.text).toStdString();
}

}  // namespace
