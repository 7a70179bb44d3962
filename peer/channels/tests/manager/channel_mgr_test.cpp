// The channel manager's answers to sessions, its attempts per connection type, the hand-over
// of ready channels, the Hires the peer sends over pooled channels and its connector switches.
#include <algorithm>
#include <functional>

#include "channel_mgr_fixture.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "manager/connector_context.h"

namespace {

using namespace manager_test;
using namespace Qt::StringLiterals;

// The rows share one manager and run in order. Refusals must leave no trace, which the checks
// after the loop confirm for the session record and the connector log.
TEST_F(ChannelMgrTest, NullUnknownAndUnreadableArgumentsAreRefused) {
  start({1, 2, 4, 8});
  const auto known = session(7, TRUE);
  const auto stranger = RecordingCallback::Make();
  // Well formed for whichever kind is passed, so the last row fails only because its context names
  // 2 while the call names 8.
  const auto context = [](WORD connectorId) {
    return ComPtr<IBuffer>(peerway::BuildConnectorContext(5, connectorId, nullptr).GetBuffer());
  };
  // "Register again" is the one row that succeeds: it returns S_OK but keeps the first
  // configuration, so the id stays 7 and does not become 1.
  const struct {
    const char* call;
    std::function<HRESULT()> run;
    HRESULT expected;
  } cases[] = {
      {"Register without call-back", [&] { return mgr->Register(nullptr, SessionConfig(1, TRUE, kPeer).get()); },
       E_INVALIDARG},
      {"Register without configuration", [&] { return mgr->Register(stranger.get(), nullptr); }, E_INVALIDARG},
      {"Register again", [&] { return mgr->Register(known.get(), SessionConfig(1, TRUE, kPeer).get()); }, S_OK},
      {"Unregister without call-back", [&] { return mgr->Unregister(nullptr); }, E_INVALIDARG},
      {"GetChannel of a stranger", [&] { return mgr->GetChannel(stranger.get(), 4, 0); }, E_INVALIDARG},
      {"PreCreate of a stranger", [&] { return mgr->PreCreate(stranger.get(), 0, nullptr); }, E_INVALIDARG},
      {"PreCreate without context", [&] { return mgr->PreCreate(known.get(), 8, nullptr); }, E_INVALIDARG},
      {"PreCreate with a garbled context", [&] { return mgr->PreCreate(known.get(), 8, Buffer("\x01\x00\x09").get()); },
       E_INVALIDARG},
      {"PreCreate with another kind's context", [&] { return mgr->PreCreate(known.get(), 8, context(2).get()); },
       E_INVALIDARG},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.call;
  EXPECT_EQ(record(known.get()).sessionId, 7u) << "a second Register changes nothing";
  EXPECT_TRUE(connectors.logs.empty());

  // A configuration with nothing set is accepted with S_OK but not stored. GetChannel then gives
  // the same E_INVALIDARG as for a stranger, and that is the only sign of it.
  const auto unreadable = RecordingCallback::Make();
  EXPECT_EQ(mgr->Register(unreadable.get(), CLongConnectionConfig::Make().get()), S_OK);
  EXPECT_EQ(mgr->GetChannel(unreadable.get(), 4, 0), E_INVALIDARG) << "nothing was registered";
}

// Type 4 is served by kinds 2 and 8, and neither is on. The failure is the return value alone, so
// a caller must not wait for a report after E_FAIL.
TEST_F(ChannelMgrTest, ATypeWhoseKindsAreAllSwitchedOffFailsAtOnceWithoutAReport) {
  start({1, 4});
  const auto callback = session(7, TRUE);
  EXPECT_EQ(mgr->GetChannel(callback.get(), 4, 0), E_FAIL);
  EXPECT_EQ(mgr->GetChannel(callback.get(), 5, 0), E_FAIL) << "no such type";
  // Longer than both the 10 and the 20 second waits, so a time-out left running would have shown
  // up by now.
  clock->advance(30000);
  EXPECT_TRUE(connectors.logs.empty());
  EXPECT_TRUE(callback->reports.empty());
}

// One request fans out into an attempt per enabled kind of its type. The first to finish is moved
// to the busy pool and handed to the session, and the remaining attempt is detached from the
// request.
TEST_F(ChannelMgrTest, GetChannelStartsEachKindOnceAndHandsTheFirstChannelToTheSession) {
  start({2, 8});
  const auto callback = session(7, TRUE);
  ASSERT_EQ(mgr->GetChannel(callback.get(), 4, 0), S_OK);
  ASSERT_EQ(connectors.kinds(), (std::vector<WORD>{2, 8}));
  for (const auto& log : connectors.logs) {
    ASSERT_EQ(log->connects.size(), 1u);
    EXPECT_EQ(log->connects[0].dwConnectionType, 4u);
    EXPECT_EQ(log->connects[0].dwTargetUin, kPeer);
    // The cast gives the address of the manager's call-back base, which is the pointer the
    // connector was given.
    EXPECT_EQ(log->connects[0].sink, static_cast<VConnectorCallback*>(mgr.get()));
    EXPECT_TRUE(log->active);
  }
  EXPECT_EQ(mgr->GetChannel(callback.get(), 4, 0), S_OK) << "the running attempts serve";
  EXPECT_EQ(connectors.logs.size(), 2u);

  auto channel = FakeChannel::Make(kPeer, 8, 4);
  // Result 0 with a channel is success; the other tests pass a nonzero result and no channel for a
  // failure. Index 1 is kind 8, so the second connector started is the first to finish.
  connectors.live(1)->Finish(0, channel->setup());
  ASSERT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kChannelProvided});
  EXPECT_EQ(channelOf(callback->reports[0]).get(), static_cast<ILongCnnChannel*>(channel.get()));
  EXPECT_TRUE(channel->owner);
  EXPECT_EQ(channel->sessionConfigs.size(), 1u);
  EXPECT_TRUE(mgr->Pools().FindBusy(channel->setup()));

  // Kind 2 is still unfinished when the 10 second wait for direct kinds runs out, yet the session
  // hears nothing more.
  clock->advance(10000);
  EXPECT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kChannelProvided})
      << "the other attempt no longer serves the request, so it cannot time out";
}

// The request lives as long as one attempt of its type does: the failure of kind 2 stays silent
// because kind 8 is running, and the failure of kind 8 then ends it.
TEST_F(ChannelMgrTest, EveryFailedAttemptOfTheTypeEndsTheRequestWithCode2) {
  start({2, 8});
  const auto callback = session(7, TRUE);
  ASSERT_EQ(mgr->GetChannel(callback.get(), 4, 0), S_OK);
  connectors.live(0)->Finish(1, nullptr);
  EXPECT_TRUE(callback->reports.empty());
  connectors.live(1)->Finish(3, nullptr);
  ASSERT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kGetChannelFailed});
  WORD type = 0;
  EXPECT_EQ(callback->reports[0].data->GetWord(LongCnnKey::kFeedbackFailedConnectorType, &type), S_OK);
  EXPECT_EQ(type, 4);
  // The failed entries stay in the pool and block their kinds, so the call is refused at once and
  // starts no connector.
  EXPECT_EQ(mgr->GetChannel(callback.get(), 4, 0), E_FAIL) << "failed attempts are not retried";
  EXPECT_EQ(connectors.logs.size(), 2u);
}

TEST_F(ChannelMgrTest, ARelayRoomAskedForBesideABusyChannelIsAStrategicSwitchAndWaits20Seconds) {
  start({500});
  const auto callback = session(7, TRUE);
  auto busy = FakeChannel::Make(kPeer, 2, 4);
  // Placed in the busy pool directly, with no connector involved, so kind 500 is the only one in
  // the log.
  mgr->Pools().MoveToBusy(peerway::MapIdOf(callback.get()), record(callback.get()), busy->setup(), 4);
  ASSERT_EQ(mgr->GetChannel(callback.get(), 8, 0), S_OK);
  ASSERT_EQ(connectors.kinds(), std::vector<WORD>{500});
  EXPECT_TRUE(connectors.logs[0]->peerListenInfos[0].isEmpty());
  IBaseData* param = connectors.logs[0]->specificParams[0].get();
  ASSERT_TRUE(param);
  // Starts as FALSE, the opposite of what is expected, so an unwritten value fails the test.
  BOOL strategic = FALSE;
  WORD applyType = 0;
  WORD targetVersion = 0;
  EXPECT_EQ(param->GetBool(u"bStrategySwitch", &strategic), S_OK);
  EXPECT_EQ(param->GetWord(u"wApplyType", &applyType), S_OK);
  EXPECT_EQ(param->GetWord(u"wTargetVer", &targetVersion), S_OK);
  EXPECT_TRUE(strategic);
  EXPECT_EQ(applyType, 3);
  EXPECT_EQ(targetVersion, 1234);

  // 19 seconds pass without a report and one more second brings it, so the relay wait ends at 20
  // seconds, twice that of the direct kinds.
  clock->advance(19000);
  EXPECT_TRUE(callback->reports.empty());
  clock->advance(1000);
  EXPECT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kGetChannelFailed});
}

// One row of the table below; the order of the kinds counts, as it is compared with the order in
// which connectors start.
struct PreCreateCase {
  BOOL active;
  BYTE proxyType;
  BOOL outsideLan;
  std::vector<WORD> kinds;
};

// Connector id 0 asks PreCreate for the defaults. Kind 1 is in every row, and 128 only in those of
// the active side.
TEST_F(ChannelMgrTest, PreCreateStartsTheDefaultKindsOfEachSideAndNetwork) {
  // The three passive rows separate the two conditions: a proxy removes kind 2, and not being
  // outside the LAN removes kind 16. The two active rows change both at once.
  const PreCreateCase cases[] = {
      {TRUE, 0, TRUE, {1, 128, 2, 32}}, {TRUE, 4, FALSE, {1, 128}}, {FALSE, 0, TRUE, {1, 2, 16}},
      {FALSE, 1, TRUE, {1, 16}},        {FALSE, 0, FALSE, {1, 2}},
  };
  DWORD sessionId = 1;
  for (const auto& c : cases) {
    // A fresh manager per row, so attempts left from the row before cannot serve this one and hide
    // a start.
    start({1, 2, 16, 32, 128});
    connectors.clear();
    network->proxyType = c.proxyType;
    network->outsideLan = c.outsideLan;
    const auto callback = session(sessionId++, c.active);
    EXPECT_EQ(mgr->PreCreate(callback.get(), 0, nullptr), S_OK);
    EXPECT_EQ(connectors.kinds(), c.kinds) << "active " << c.active << " proxy " << int(c.proxyType);
  }
}

// Three channels to one peer are over the limit of two. They are idle by the time PreCreate is
// called, so idle channels count too.
TEST_F(ChannelMgrTest, PreCreateIsRefusedWhenThePeerHasMoreThanTwoChannels) {
  start({1, 2});
  const auto callback = session(7, TRUE);
  for (WORD kind : {WORD(1), WORD(2), WORD(8)}) {
    auto channel = FakeChannel::Make(kPeer, kind, 4);
    mgr->Pools().MoveToBusy(peerway::MapIdOf(callback.get()), record(callback.get()), channel->setup(), 4);
  }
  // By 500 ms the pool has turned the three busy channels idle; the count below makes sure of it
  // before the limit is tried.
  clock->advance(500);
  ASSERT_EQ(mgr->Pools().Idle().size(), 3u);
  EXPECT_EQ(mgr->PreCreate(callback.get(), 0, nullptr), E_FAIL);
  EXPECT_TRUE(connectors.logs.empty());
}

// PreCreate only prepares: the listener's address goes out in a kConnectorInfo report, and the
// finished channel is kept until GetChannel asks for it.
TEST_F(ChannelMgrTest, AListenersAddressTravelsInTheHandshakeAndItsChannelWaitsForGetChannel) {
  connectors.listenInfo = QByteArray::fromHex("7f0000011f90");
  start({2});
  const auto callback = session(7, TRUE);
  ASSERT_EQ(mgr->PreCreate(callback.get(), 0, nullptr), S_OK);
  ASSERT_EQ(connectors.kinds(), std::vector<WORD>{2});
  ASSERT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kConnectorInfo});
  IBaseData* info = callback->reports[0].data.get();
  DWORD sessionId = 0;
  DWORD result = 0;
  WORD connectorId = 0;
  CBuffer context;
  EXPECT_EQ(info->GetDword(LongCnnKey::kNoticeSessionId, &sessionId), S_OK);
  EXPECT_EQ(info->GetDword(LongCnnKey::kNoticeResult, &result), S_OK);
  EXPECT_EQ(info->GetWord(LongCnnKey::kNoticeConnectorId, &connectorId), S_OK);
  ASSERT_TRUE(BaseData::GetMem(info, LongCnnKey::kNoticeBindInfo, context));
  EXPECT_EQ(sessionId, 7u);
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(connectorId, 2);
  // The manager picked this number, so the expected bytes are built around it.
  const WORD sequence = mgr->Pools().Prepared()[0]->sequenceId;
  // Tag 01, then the length 000c, which is 12: two bytes of sequence number, two of connector id
  // (0002), two of address length (0006) and the six address bytes. Numbers go high byte first.
  EXPECT_EQ(context.ToByteArray(), QByteArray::fromHex("01000c") + char(sequence >> 8) + char(sequence) +
                                       QByteArray::fromHex("00020006") + connectors.listenInfo);

  auto channel = FakeChannel::Make(kPeer, 2, 4);
  connectors.live(0)->Finish(0, channel->setup());
  // The single report is the earlier connector information. A channel finished under PreCreate
  // causes no report of its own.
  EXPECT_EQ(callback->reports.size(), 1u) << "nobody asked for it yet";
  ASSERT_EQ(mgr->GetChannel(callback.get(), 4, 0), S_OK);
  ASSERT_EQ(callback->codes().back(), ChnMgrCallbackCode::kChannelProvided);
  EXPECT_EQ(channelOf(callback->reports.back()).get(), static_cast<ILongCnnChannel*>(channel.get()));
  // GetChannel handed over the waiting channel during the call and started no second connector.
  EXPECT_EQ(connectors.logs.size(), 1u);
}

// The session refuses the handshake report in both halves. An attempt this side began is dropped,
// while one the peer began is kept and its notice sent through the server, since the peer is
// waiting for an answer.
TEST_F(ChannelMgrTest, InformationTheHandshakeCannotTakeIsDroppedUnlessThePeerWaitsForIt) {
  connectors.listenInfo = QByteArray::fromHex("7f0000011f90");
  start({2, 8});
  const auto callback = session(7, TRUE);
  callback->answer = E_FAIL;
  // PreCreate still returns S_OK: the lost attempt shows only in the empty pool.
  ASSERT_EQ(mgr->PreCreate(callback.get(), 0, nullptr), S_OK);
  EXPECT_TRUE(mgr->Pools().Prepared().empty());
  EXPECT_TRUE(sender->sent.empty());

  // The peer's listener (kind 8 pairs with 2) names its attempt: this side's answer must reach it.
  const CBuffer peer = peerway::BuildConnectorContext(41, 8, Buffer(QByteArray::fromHex("0a0000021f91")).get());
  ASSERT_EQ(mgr->PreCreate(callback.get(), 8, ComPtr<IBuffer>(peer.PeekBuffer()).get()), S_OK);
  // The first 2 is the dropped attempt, still in the log; the second answers the peer's kind 8.
  ASSERT_EQ(connectors.kinds(), (std::vector<WORD>{2, 2}));
  EXPECT_EQ(connectors.logs[1]->peerListenInfos[0], QByteArray::fromHex("0a0000021f91"));
  ASSERT_EQ(sender->sent.size(), 1u);
  // The peer's own number, so that the peer can match the answer to its attempt.
  EXPECT_EQ(mgr->Pools().Prepared()[0]->sequenceId, 41);
  // The attempt holds the very request given to the sender, which ties a later time-out of that
  // request to it.
  EXPECT_EQ(mgr->Pools().Prepared()[0]->pendingNotice.get(), sender->sent[0].request.get());
}

// One row: a kind, the proxy in force and whether the manager should allow the kind.
struct SwitchCase {
  WORD kind;
  BYTE proxyType;
  bool enabled;
};

// An entry in the file is necessary but not sufficient. Kinds 4 and 32 are off because they are
// not listed; 502 and 503 are listed and still refused.
TEST_F(ChannelMgrTest, ConnectorsFollowTheirSwitchesAnHttpProxyAndTheUdpRelayBan) {
  start({1, 2, 16, 64, 128, 256, 500, 501, 502, 503});
  const auto callback = session(7, TRUE);
  // Proxy type 4 turns off 16, 64 and 256 but leaves 2, 128 and 500 alone. Type 1 does not turn
  // off 256, so the rule depends on the type and not on there being a proxy.
  const SwitchCase cases[] = {
      {1, 0, true}, {4, 0, false},  {16, 0, true},  {16, 4, false},  {64, 4, false},  {256, 4, false}, {128, 4, true},
      {2, 4, true}, {500, 4, true}, {501, 0, true}, {502, 0, false}, {503, 0, false}, {256, 1, true},  {32, 0, false},
  };
  for (const auto& c : cases) {
    // Changed on a running manager: the proxy is looked up at each question, unlike the switches,
    // which are loaded once.
    network->proxyType = c.proxyType;
    EXPECT_EQ(mgr->IsConnectorEnabled(record(callback.get()), c.kind), c.enabled)
        << "kind " << c.kind << " proxy " << int(c.proxyType);
  }
}

// Builds the packed file: a two-byte marker, a two-byte body length, both high byte first, then
// the serialized entries. Marker 120 gives 00 78, and a body of 300 bytes would give 01 2c. The
// length field limits the body to 65535 bytes.
QByteArray PackedSwitches(WORD marker, const std::vector<std::pair<QString, QString>>& entries) {
  ComPtr<IBaseData> loaded;
  ComPtr<IBaseArray> connectors;
  ComPtr<IBuffer> packed;
  EXPECT_TRUE(BaseData::CreateData(loaded.Put()));
  EXPECT_EQ(loaded->CreateArray(u"Connector", connectors.Put()), S_OK);
  for (const auto& [id, enable] : entries) {
    ComPtr<IBaseData> entry;
    EXPECT_EQ(connectors->CreateData(entry.Put()), S_OK);
    entry->SetStr(u"id", BaseData::Wide(id));
    // A null string leaves the field out altogether, which is how a row gets an entry without
    // "Enable".
    if (!enable.isNull()) entry->SetStr(u"Enable", BaseData::Wide(enable));
  }
  EXPECT_EQ(loaded->SaveToBuffer(packed.Put()), S_OK);
  const QByteArray body = Bytes(packed.get());
  // The empty array comes first so that each char is appended; adding two chars directly would sum
  // them as integers.
  return QByteArray() + char(marker >> 8) + char(marker) + char(body.size() >> 8) + char(body.size()) + body;
}

TEST_F(ChannelMgrTest, SwitchesComeFromThePackedFileFirstThenTheXmlAndOtherwiseNothingIsOn) {
  // A packed file that exists decides alone. In the last three rows the XML switches on kind 1,
  // yet it stays off, even when the packed file has a wrong marker or is one byte shorter than its
  // length says. Broken XML likewise yields nothing, not the entries read before the break.
  const struct {
    const char* name;
    QByteArray xml;  // empty: no file
    QByteArray packed;
    std::vector<WORD> on;
  } cases[] = {
      {"no file", {}, {}, {}},
      {"xml", NatXml({1, 8}), {}, {1, 8}},
      {"garbled xml", "<LongCnnConfig><Connector id=\"bId1\" Enable=\"TRUE\">", {}, {}},
      {"another root", "<NatConfig><Connector id=\"bId1\" Enable=\"TRUE\"/></NatConfig>", {}, {}},
      {"only exact TRUE",
       "<LongCnnConfig><Connector id=\"bId1\" Enable=\"true\"/><Connector id=\"bId2\"/>"
       "<Connector Enable=\"TRUE\"/><Connector id=\"bId4\" Enable=\"TRUE\"/></LongCnnConfig>",
       {},
       {4}},
      {"packed before xml", NatXml({1}), PackedSwitches(120, {{u"bId8"_s, u"TRUE"_s}, {u"bId2"_s, QString()}}), {8}},
      {"packed with a wrong marker", NatXml({1}), PackedSwitches(121, {{u"bId8"_s, u"TRUE"_s}}), {}},
      {"packed and cut short", NatXml({1}), PackedSwitches(120, {{u"bId8"_s, u"TRUE"_s}}).chopped(1), {}},
  };
  for (const auto& c : cases) {
    // The rows share one folder, so the files of the row before have to go first.
    QFile::remove(natPath());
    QFile::remove(dir.filePath(u"nat.dat"_s));
    if (!c.xml.isEmpty()) writeFile(natPath(), c.xml);
    if (!c.packed.isEmpty()) writeFile(dir.filePath(u"nat.dat"_s), c.packed);
    // A new manager, because the switches are loaded once per manager.
    make();
    const auto callback = session(7, TRUE);
    std::vector<WORD> on;
    for (const WORD kind : {1, 2, 4, 8}) {
      if (mgr->IsConnectorEnabled(record(callback.get()), kind)) on.push_back(kind);
    }
    EXPECT_EQ(on, c.on) << c.name;
    // Loaded once: a later change of the file is not seen.
    writeFile(natPath(), NatXml({1, 2, 4, 8}));
    // With the packed file gone, a second load would reach the new XML, in which all four kinds
    // are on.
    QFile::remove(dir.filePath(u"nat.dat"_s));
    for (const WORD kind : on) EXPECT_TRUE(mgr->IsConnectorEnabled(record(callback.get()), kind)) << c.name;
    // Kind 2 is off in every row but on in the rewritten XML, so this check is the one that would
    // notice a reload; the loop above would pass either way.
    EXPECT_EQ(mgr->IsConnectorEnabled(record(callback.get()), 2), std::count(on.begin(), on.end(), 2) > 0) << c.name;
  }
}

// Runs the real configuration file through the same path as the written ones. Changing a switch in
// that file means changing the expected list here.
TEST_F(ChannelMgrTest, TheShippedSwitchesAllowTheDirectKindsAndTheTcpRelay) {
  writeFile(natPath(), [] {
    // If the file cannot be opened the copy is empty, nothing is on and the comparison fails, so a
    // missing file does not go unnoticed.
    QFile shipped(QStringLiteral(ZV_LAUNCHER_DATA_DIR "/nat.xml"));
    return shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
  }());
  make();
  const auto callback = session(7, TRUE);
  std::vector<WORD> on;
  for (const WORD kind : {1, 2, 4, 8, 16, 32, 64, 128, 256, 500, 501, 502, 503})
    if (mgr->IsConnectorEnabled(record(callback.get()), kind)) on.push_back(kind);
  // Of the kinds asked about, 256, 502 and 503 are the ones that stay off.
  EXPECT_EQ(on, (std::vector<WORD>{1, 2, 4, 8, 16, 32, 64, 128, 500, 501}));
}

TEST_F(ChannelMgrTest, WithoutAPathTheSwitchesAreReadFromThePlatformMiscFolder) {
  // The folder is reached through a named view. Any existing view is removed first, so that the
  // name can be bound to this test's folder, and the new one is removed at the end because the
  // folder is deleted with the fixture.
  const QString misc = QString::fromUtf16(PathAlias::PlatformMisc);
  (void)StorageBase::FileView::DeleteFileView(misc);
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, dir.path(), misc, 0, 0));
  writeFile(natPath(), NatXml({4}));
  // Made without a path and without a manager, so the default location is the only thing that can
  // lead it to the file.
  peerway::ConnectorSwitches switches;
  EXPECT_TRUE(switches.IsSwitchedOn(4));
  EXPECT_FALSE(switches.IsSwitchedOn(1));
  (void)StorageBase::FileView::DeleteFileView(misc);
}

// OnHire answers on two levels: the return value says whether the channel was in a pool, and the
// error byte is what the peer is told. Hires with an error byte set can therefore still return
// S_OK.
TEST_F(ChannelMgrTest, APeersHireMovesAnIdleChannelToTheSessionAndAChannelClaimedTwiceGetsError4) {
  start({2});
  const auto first = session(7, TRUE);
  const auto second = session(8, TRUE);
  auto busy = FakeChannel::Make(kPeer, 2, 4);
  auto idle = FakeChannel::Make(kPeer, 8, 4);
  // The busy channel belongs to session 7, and the first Hire claims it for session 8.
  mgr->Pools().MoveToBusy(peerway::MapIdOf(first.get()), record(first.get()), busy->setup(), 4);
  ASSERT_TRUE(mgr->Pools().AddIdle(idle->setup()));

  BYTE error = 0;
  EXPECT_EQ(mgr->OnHire(&error, 8, TRUE, busy->setup()), S_OK);
  EXPECT_EQ(error, HireCode::kUnexpectedError);
  // The session named in the Hire is told of the clash too, with the same code the peer gets.
  ASSERT_EQ(second->codes(), std::vector<LONG>{ChnMgrCallbackCode::kPeerHired});
  BYTE told = 0;
  EXPECT_EQ(second->reports[0].data->GetByte(LongCnnKey::kHireErrorCode, &told), S_OK);
  EXPECT_EQ(told, HireCode::kUnexpectedError);

  error = 0;
  // Session 99 does not exist, so no call-back is involved and the channel stays idle for the next
  // Hire.
  EXPECT_EQ(mgr->OnHire(&error, 99, TRUE, idle->setup()), S_OK);
  EXPECT_EQ(error, HireCode::kNoSession);
  error = 0;
  // The fake writes this value during the call-back, standing in for a session that answers with
  // its own code.
  second->hireErrorToSet = 6;
  EXPECT_EQ(mgr->OnHire(&error, 8, TRUE, idle->setup()), S_OK);
  EXPECT_EQ(error, 6) << "the session's answer goes back to the peer";
  // The channel has changed pools although the session answered 6.
  EXPECT_FALSE(mgr->Pools().FindIdle(idle->setup()));
  EXPECT_TRUE(mgr->Pools().FindBusy(idle->setup()));

  // Never added to a pool: the one case here in which the call itself fails as well.
  auto stray = FakeChannel::Make(kPeer, 2, 4);
  error = 0;
  EXPECT_EQ(mgr->OnHire(&error, 7, TRUE, stray->setup()), E_FAIL);
  EXPECT_EQ(error, HireCode::kNotPooled);
}

// Kind 2 is failed first so that kind 8 is the last attempt of the request; otherwise closing its
// channel would fail the attempt without a report.
TEST_F(ChannelMgrTest, AClosedPreparedChannelFailsItsAttempt) {
  start({2, 8});
  const auto callback = session(7, TRUE);
  ASSERT_EQ(mgr->GetChannel(callback.get(), 4, 0), S_OK);
  connectors.live(0)->Finish(1, nullptr);
  auto channel = FakeChannel::Make(kPeer, 8, 4);
  // Sets the channel on the entry directly, the state in which an attempt has a channel but has
  // not handed it over.
  mgr->Pools().Prepared()[1]->channel = channel->setup();
  EXPECT_EQ(mgr->OnClosed(nullptr, channel->setup()), S_OK);
  EXPECT_TRUE(mgr->Pools().Prepared()[1]->failed);
  EXPECT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kGetChannelFailed});
}

// A sign-in alone does not clear anything; the account number has to differ from the one the
// manager knew. After that the call-back counts as a stranger, so GetChannel answers E_INVALIDARG
// and the session would have to register again.
TEST_F(ChannelMgrTest, AnotherAccountsSignInEmptiesThePools) {
  start({2});
  const auto callback = session(7, TRUE);
  EXPECT_EQ(mgr->OnLoginSucc(0, 1), S_OK);
  EXPECT_TRUE(mgr->Pools().FindSession(peerway::MapIdOf(callback.get()))) << "the same account signed in";
  center->uin = 10002;
  EXPECT_EQ(mgr->OnLoginSucc(0, 1), S_OK);
  EXPECT_EQ(mgr->GetChannel(callback.get(), 4, 0), E_INVALIDARG);
}

// The sinks are reached through GetExtension, while the manager's own interfaces come through the
// ordinary query, so asking GetExtension for ILongCnnChannelMgr is refused.
TEST_F(ChannelMgrTest, TheComponentHandsOutItsPushAndLoginSinksAndStartsItsTimersOnce) {
  start({});
  ComPtr<IUnknown> provider;
  EXPECT_EQ(mgr->GetExtension(uuidof<ICSReceiverSink>(), GUID{}, nullptr, provider.Put()), S_OK);
  ComPtr<ICSReceiverSink> push;
  ASSERT_EQ(provider.As(push), S_OK);
  // Not one of the two handled commands, so E_FAIL shows that the sink passes the push on and that
  // unknown numbers are rejected.
  EXPECT_EQ(push->OnReceive(0xff15, Header(kPeer).get(), Buffer("x").get()), E_FAIL);
  EXPECT_EQ(mgr->GetExtension(uuidof<IIMLoginEventSink>(), GUID{}, nullptr, provider.Put()), S_OK);
  EXPECT_EQ(mgr->GetExtension(uuidof<ILongCnnChannelMgr>(), GUID{}, nullptr, provider.Put()), E_NOINTERFACE);
  ComPtr<IIMObject> object;
  EXPECT_EQ(ComPtr<ILongCnnChannelMgr>(mgr.get()).As(object), S_OK);
  // make() has already called OnStart, so this is the second call on the same manager.
  EXPECT_EQ(mgr->OnStart(), E_FAIL) << "the timers run already";
}

}  // namespace
