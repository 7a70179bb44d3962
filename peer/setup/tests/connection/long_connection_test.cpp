// One long connection against fakes of its handshaker and smart channel: which operation
// each phase allows, what each handshake event does, the request and accept with their
// connector information, the smart channel's events and the quick-relay rule.
#include <functional>

#include "connection/protocol_extension.h"
#include "connection_fixture.h"
#include "interfaces/peer_handshake.h"

namespace peer_test {
namespace {

using namespace Qt::StringLiterals;

using peerway::kProtocolExtensionKey;

// The nested data inside an accept in which the peer's protocol extension travels.
constexpr char16_t kContext[] = u"dataContextData";

// A peer's accept as the handshaker reports it: its version and, in its context data, its
// protocol extension.
ComPtr<IBaseData> PeerAccept(const QByteArray& extension = {}) {
  auto reply = NewData();
  reply->SetWord(u"wVer", 315);
  reply->SetDword(u"dwInetWANIP", 0x0A000001);
  ComPtr<IBaseData> context;
  reply->CreateData(kContext, context.Put());
  // Without an extension the context data still exists but lacks the key, the case of a peer that
  // sends none.
  if (!extension.isEmpty()) SetMem(context.get(), kProtocolExtensionKey, extension);
  return reply;
}

// Builds the expected bytes with the same function the connection uses, so tests compare complete
// extensions without spelling out their layout.
QByteArray ExtensionWith(DWORD syncServer, WORD kind, const QByteArray& info) {
  peerway::ConnectorInfoMap connectors;
  connectors[kind] = CBuffer(info.constData(), DWORD(info.size()));
  return peerway::BuildProtocolExtension(syncServer, connectors);
}

// Only the connection type varies; the other values are fixed so that a test can recognise them in
// the configuration, such as the kind 16.
ComPtr<IBaseData> ChannelInfo(WORD connectionType) {
  auto info = NewData();
  info->SetInt(LongCnnKey::kProtocolType, 1);
  info->SetInt(LongCnnKey::kNetType, 2);
  info->SetWord(LongCnnKey::kConnectionType, connectionType);
  info->SetInt(LongCnnKey::kConnectionKind, 16);
  return info;
}

// Returns the types in stored order, or an empty vector when the configuration has no creational
// list yet.
std::vector<WORD> CreationalTypes(ILongConnectionConfig* config) {
  ComPtr<IBaseArray> entries;
  std::vector<WORD> types;
  if (FAILED(config->GetCreationalConfig(entries.Put())) || !entries) return types;
  UINT count = 0;
  (void)entries->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    WORD type = 0;
    (void)entries->GetData(i, entry.Put());
    (void)entry->GetWord(LongCnnKey::kEntryType, &type);
    types.push_back(type);
  }
  return types;
}

// Runs every operation in every phase. An operation counts as forbidden only if it answers
// E_ACCESSDENIED; any other result, even a failure, means the phase let it through.
TEST_F(ConnectionTest, EachPhaseAllowsItsOperationsOnly) {
  // The values index both ops and names below, so the three must keep the same order.
  enum Op { kConnect, kCancel, kAccept, kRefuse, kManual };
  using Phase = std::function<ComPtr<ILongConnection>()>;
  struct Row {
    const char* phase;
    // Called again for each operation, since an operation that is allowed moves the connection out
    // of the phase under test.
    Phase make;
    std::vector<Op> allowed;
  };
  const Row rows[] = {
      {"fresh", [&] { return NewConnection(); }, {kConnect}},
      {"requested", [&] { return Requesting(); }, {kCancel}},
      {"request failed",
       [&] {
         auto c = Requesting();
         Shaker().Fire(HandShakerEvent::kRequestFailed, SessionOf(c.get()));
         return c;
       },
       {kConnect}},
      {"adopted", [&] { return Adopted(); }, {kAccept, kRefuse}},
      {"accepted",
       [&] {
         auto c = Adopted();
         EXPECT_EQ(c->Accept(0, nullptr), S_OK);
         return c;
       },
       {kCancel}},
      {"refused",
       [&] {
         auto c = Adopted();
         EXPECT_EQ(c->Refuse(nullptr), S_OK);
         return c;
       },
       {}},
      {"accepted by the peer, manual connecting",
       [&] {
         auto c = Requesting();
         // Has to be set before the accept arrives, as the accept would otherwise start the
         // connectors by itself.
         Config(c.get())->SetManualConnect(TRUE);
         Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(c.get()), PeerAccept().get());
         return c;
       },
       {kCancel, kManual}},
      {"cancelled by the peer",
       [&] {
         auto c = Requesting();
         Shaker().Fire(HandShakerEvent::kCancelledByPeer, SessionOf(c.get()), NewData().get());
         return c;
       },
       {}},
      {"channel closed",
       [&] {
         auto c = Requesting();
         Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(c.get()), PeerAccept().get());
         Channel().Closed(2);
         return c;
       },
       {}},
  };
  const std::function<HRESULT(ILongConnection*)> ops[] = {
      [](ILongConnection* c) { return c->Connect(0, nullptr); },  [](ILongConnection* c) { return c->Cancel(nullptr); },
      [](ILongConnection* c) { return c->Accept(0, nullptr); },   [](ILongConnection* c) { return c->Refuse(nullptr); },
      [](ILongConnection* c) { return c->StartManualConnect(); },
  };
  const char* names[] = {"Connect", "Cancel", "Accept", "Refuse", "StartManualConnect"};
  for (const Row& row : rows) {
    for (int op = kConnect; op <= kManual; ++op) {
      SCOPED_TRACE(std::string(row.phase) + ", " + names[op]);
      const auto connection = row.make();
      ASSERT_TRUE(connection);
      const bool allowed = std::find(row.allowed.begin(), row.allowed.end(), Op(op)) != row.allowed.end();
      EXPECT_EQ(ops[op](connection.get()) != E_ACCESSDENIED, allowed);
    }
  }
}

// Both sides begin in kRequesting, so each row shows the full effect of one event. A reply that
// fails leaves the state there, so the answer can be tried again, while a refusal closes the
// session whether or not it was delivered.
TEST_F(ConnectionTest, HandShakeEventsMoveTheStateAndReachTheUsers) {
  struct Row {
    DWORD event;
    // True runs the row on an adopted request, whose handshaker is incoming; false runs it on a
    // connection that sent the request itself.
    bool answering;
    DWORD state;
    const char* told;  // null: nothing
  };
  const Row rows[] = {
      {HandShakerEvent::kRequestDelivered, false, LongCnnState::kRequesting, "handshake 0"},
      {HandShakerEvent::kRequestFailed, false, LongCnnState::kIdle, "handshake 1"},
      {3, false, LongCnnState::kRequesting, nullptr},
      {HandShakerEvent::kReplyDelivered, true, LongCnnState::kHandShaken, "handshake 7"},
      {HandShakerEvent::kReplyFailed, true, LongCnnState::kRequesting, "handshake 8"},
      {HandShakerEvent::kRefusalDelivered, true, LongCnnState::kClosed, "handshake 6"},
      {HandShakerEvent::kRefusalFailed, true, LongCnnState::kClosed, "handshake 6"},
      {HandShakerEvent::kPeerRefused, false, LongCnnState::kClosed, "handshake 6"},
      {HandShakerEvent::kCancelDelivered, false, LongCnnState::kClosed, "handshake 3"},
      {HandShakerEvent::kCancelFailed, false, LongCnnState::kClosed, "handshake 3"},
      {HandShakerEvent::kCancelledByPeer, false, LongCnnState::kClosed, "handshake 12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    sink->calls.clear();
    const auto connection = row.answering ? Adopted() : Requesting();
    FakeSmartHandShaker& shaker = row.answering ? *incoming : Shaker();
    // Another session's event changes nothing.
    shaker.Fire(row.event, SessionOf(connection.get()) + 1, NewData().get());
    EXPECT_EQ(StateOf(connection.get()), LongCnnState::kRequesting);
    // The list was cleared before the connection was made, so this also shows that neither setting
    // up nor the foreign session's event told the user anything.
    EXPECT_TRUE(sink->calls.isEmpty());

    shaker.Fire(row.event, SessionOf(connection.get()), NewData().get());
    EXPECT_EQ(StateOf(connection.get()), row.state);
    // A row without a text expects an empty list: event 3 is ignored and leaves the state alone.
    EXPECT_EQ(sink->calls, row.told ? QStringList{QString::fromLatin1(row.told)} : QStringList{});
  }
}

TEST_F(ConnectionTest, AFailedRequestCarriesTheServersCodeAndPrompt) {
  const auto connection = Requesting();
  auto failure = NewData();
  // The handshaker's name for the code. The user reads it as dwHandShakeReplyCode, while the
  // prompt keeps its name.
  failure->SetDword(u"dwSendCmdReplyCode_HS", 5);
  failure->SetStr(u"strServerPrompt_HS", u"对方不在线");
  Shaker().Fire(HandShakerEvent::kRequestFailed, SessionOf(connection.get()), failure.get());
  DWORD code = 0;
  QString prompt;
  // Stops the test here if no data reached the sink, as the next lines use the pointer.
  ASSERT_TRUE(sink->lastInfo);
  EXPECT_EQ(sink->lastInfo->GetDword(u"dwHandShakeReplyCode", &code), S_OK);
  EXPECT_EQ(code, 5u);
  EXPECT_TRUE(BaseData::GetStr(sink->lastInfo.get(), u"strServerPrompt_HS", prompt));
  EXPECT_EQ(prompt, QStringLiteral("对方不在线"));
  // The handshaker is dropped: its later events reach nobody.
  sink->calls.clear();
  Shaker().Fire(HandShakerEvent::kRequestDelivered, SessionOf(connection.get()));
  EXPECT_TRUE(sink->calls.isEmpty());
}

TEST_F(ConnectionTest, ThePeersRefusalCarriesItsReason) {
  const auto connection = Requesting();
  auto refusal = NewData();
  SetMem(refusal.get(), u"bufwCancelReason", "busy");
  Shaker().Fire(HandShakerEvent::kPeerRefused, SessionOf(connection.get()), refusal.get());
  // The reason changes its key on the way, from bufwCancelReason in the handshaker's data to
  // bufRefuseSeason in the user's.
  EXPECT_EQ(MemOf(sink->lastInfo.get(), u"bufRefuseSeason"), "busy");
}

// Connect only prepares the connectors and starts a timer; the handshaker is made when the timer
// fires. What the channel reports in between goes into the request's extension.
TEST_F(ConnectionTest, TheRequestWaitsAHundredMillisecondsForThisSidesListenInformation) {
  const auto connection = NewConnection();
  auto request = NewData();
  request->SetDword(u"dwAppOwn", 9);
  ASSERT_EQ(connection->Connect(0, request.get()), S_OK);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kRequesting);
  EXPECT_EQ(Channel().prepares, 1);
  // Accepted because the connection is still collecting; the same call fails once the request has
  // left.
  EXPECT_EQ(Channel().ReportInfo(2, "listen"), S_OK);
  clock->advance(99);
  EXPECT_TRUE(handShakes->made.empty());
  clock->advance(1);
  ASSERT_EQ(handShakes->made.size(), 1u);
  EXPECT_EQ(Shaker().calls, QStringList{u"Request"_s});
  // The application's request travels with the connection's extension in it.
  DWORD own = 0;
  EXPECT_EQ(Shaker().lastExtensions->GetDword(u"dwAppOwn", &own), S_OK);
  // The sync server is 0 here, as the requesting side was given none, and kind 2 carries the bytes
  // reported above.
  EXPECT_EQ(MemOf(Shaker().lastExtensions.get(), kProtocolExtensionKey), ExtensionWith(0, 2, "listen"));
  BOOL active = FALSE;
  EXPECT_EQ(Shaker().lastConfig->GetBool(LongCnnKey::kActive, &active), S_OK);
  EXPECT_TRUE(active);
  // Collecting ends with the request.
  EXPECT_EQ(Channel().ReportInfo(3, "late"), E_FAIL);
  clock->advance(500);
  // The timer fires once: another 500 ms make no second request.
  EXPECT_EQ(handShakes->made.size(), 1u);
}

// The same failure takes two routes. Without a wait the caller gets it as the result of Connect;
// after the wait Connect has already returned S_OK, so an event has to carry it.
TEST_F(ConnectionTest, ARequestThatCannotBeSentLeavesConnectAllowed) {
  handShakes->preset.request = E_FAIL;
  // S_FALSE from preparing means there is nothing to wait for, so the request leaves inside
  // Connect.
  preConnectAnswer = S_FALSE;
  auto connection = NewConnection();
  EXPECT_EQ(connection->Connect(0, nullptr), E_FAIL);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kIdle);
  // The caller already has the error from Connect, so no event repeats it.
  EXPECT_TRUE(sink->calls.isEmpty());
  // From the timer, the user hears it as event 2.
  preConnectAnswer = S_OK;
  connection = NewConnection();
  ASSERT_EQ(connection->Connect(0, nullptr), S_OK);
  clock->advance(100);
  EXPECT_EQ(sink->calls, QStringList{u"handshake 2"_s});
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kIdle);
  handShakes->preset.request = S_OK;
  // Back in kIdle the same connection may be used for another attempt.
  EXPECT_EQ(connection->Connect(0, nullptr), S_OK);
}

TEST_F(ConnectionTest, ThePeersAcceptStartsTheConnectorsWithItsInformation) {
  const auto connection = Requesting();
  Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()),
                PeerAccept(ExtensionWith(0x0100007F, 3, "peer-udp")).get());
  EXPECT_EQ(sink->calls, QStringList{u"handshake 5"_s});
  EXPECT_EQ(MemOf(sink->lastInfo.get(), kProtocolExtensionKey), ExtensionWith(0x0100007F, 3, "peer-udp"));
  // Kind 3 passes on the peer's bytes unchanged. The sync server follows as kind 256, low byte
  // first and with two zero bytes after it: 0x0100007F becomes 7f 00 00 01 00 00.
  const std::vector<std::pair<WORD, QByteArray>> preConnected = {{3, "peer-udp"},
                                                                 {256, QByteArray::fromHex("7f0000010000")}};
  EXPECT_EQ(Channel().peerConnectors, preConnected);
  WORD version = 0;
  EXPECT_EQ(Config(connection.get())->GetTargetVer(&version), S_OK);
  EXPECT_EQ(version, 315);
  BOOL handShaked = FALSE;
  EXPECT_EQ(Config(connection.get())->GetHandShaked(&handShaked), S_OK);
  // Was false when the lists were written; the peer's accept sets it.
  EXPECT_TRUE(handShaked);
  EXPECT_EQ(Channel().connects, 1);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kConnecting);
}

TEST_F(ConnectionTest, ManualConnectingWaitsForTheApplication) {
  const auto connection = Requesting();
  Config(connection.get())->SetManualConnect(TRUE);
  Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()), PeerAccept().get());
  // The accept is taken in, but the state stops one step before kConnecting until the application
  // calls StartManualConnect.
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kHandShaken);
  EXPECT_EQ(Channel().connects, 0);
  EXPECT_EQ(connection->StartManualConnect(), S_OK);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kConnecting);
  // The smart channel refusing to connect withdraws the session: a cancel of type 3.
  Channel().connectAnswer = E_FAIL;
  // The call is still allowed while connecting, so it reaches the channel, and the channel's
  // failure comes back to the caller.
  EXPECT_EQ(connection->StartManualConnect(), E_FAIL);
  EXPECT_EQ(Shaker().calls.last(), u"Cancel"_s);
  WORD type = 0;
  EXPECT_EQ(Shaker().lastConfig->GetWord(LongCnnKey::kCancelType, &type), S_OK);
  EXPECT_EQ(type, LongCnnCancelType::kConnectorsTimedOut);
}

// Follows one session from its first channel to its end, checking after each event the state, the
// configuration and what the user hears.
TEST_F(ConnectionTest, TheSmartChannelsEventsReachTheUsers) {
  const auto connection = Requesting();
  Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()), PeerAccept().get());
  sink->calls.clear();
  Channel().Connected(ChannelInfo(3).get());
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kConnected);
  WORD type = 0;
  int kind = 0;
  // The values come from the channel's information, which the connection copies into its
  // configuration for users to read.
  EXPECT_EQ(Config(connection.get())->GetConnectionType(&type), S_OK);
  EXPECT_EQ(Config(connection.get())->GetConnectionKind(&kind), S_OK);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(kind, 16);
  auto header = NewData();
  header->SetWord(u"wCmd", 7);
  Channel().Received(header.get(), "hi");
  Channel().SendReady();
  Channel().Broken();
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kBroken);
  Channel().Switched(ChannelInfo(4).get());
  // A switch updates the connection type from 3 to 4 but does not lift the broken state.
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kBroken);
  EXPECT_EQ(Config(connection.get())->GetConnectionType(&type), S_OK);
  EXPECT_EQ(type, 4);
  // The order is that of the events raised above: connected, data, send ready, broken, switched.
  EXPECT_EQ(sink->calls, (QStringList{u"event 1"_s, u"data 7 hi"_s, u"event 2"_s, u"event 4"_s, u"event 3"_s}));

  auto sendInfo = NewData();
  sendInfo->SetWord(SendInfoKey::kCmd, 7);
  EXPECT_EQ(connection->Send(sendInfo.get(), reinterpret_cast<const BYTE*>("x"), 1), S_OK);
  // A null buffer with a length of 1 is refused as an argument error, although sending is allowed
  // in this state.
  EXPECT_EQ(connection->Send(sendInfo.get(), nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(connection->SwitchConnector(2, 0), S_OK);
  EXPECT_EQ(Channel().switches, std::vector<WORD>{2});
  // Closing a connected session closes its smart channel, after which nothing is sent.
  EXPECT_EQ(connection->Close(), S_OK);
  EXPECT_EQ(Channel().closes, 1);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kClosed);
  // After closing, Send reports a forbidden operation, whereas SwitchConnector simply fails.
  EXPECT_EQ(connection->Send(sendInfo.get(), reinterpret_cast<const BYTE*>("x"), 1), E_ACCESSDENIED);
  EXPECT_EQ(connection->SwitchConnector(2, 0), E_FAIL);
}

// Reasons 0, 1 and 2 reach the user unchanged, and 5, which is none of these, is told as 0. Only
// reason 1 also sends the peer a cancel.
TEST_F(ConnectionTest, AClosedChannelEndsTheConnectionWithItsReason) {
  struct Row {
    DWORD reason;
    DWORD told;
    bool cancelSent;
  };
  for (const Row row : {Row{0, 0, false}, Row{1, 1, true}, Row{2, 2, false}, Row{5, 0, false}}) {
    SCOPED_TRACE(row.reason);
    sink->calls.clear();
    const auto connection = Requesting();
    Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()), PeerAccept().get());
    // Removes the accept's own event, so that only the closing remains to be compared.
    sink->calls.clear();
    Channel().Closed(row.reason);
    EXPECT_EQ(sink->calls, QStringList{u"closed %1"_s.arg(row.told)});
    EXPECT_EQ(StateOf(connection.get()), LongCnnState::kClosed);
    EXPECT_EQ(Shaker().calls.contains(u"Cancel"_s), row.cancelSent);
    // Only once.
    Channel().Closed(row.reason);
    // The second closing is swallowed, since the connection is already in kClosed.
    EXPECT_EQ(sink->calls.size(), 1);
  }
}

TEST_F(ConnectionTest, ConnectorsThatCannotStartAfterTheAcceptCloseTheConnection) {
  const auto connection = Requesting();
  // Set after the request has left, so preparing succeeded and the failure comes only when the
  // accept starts the connectors.
  Channel().connectAnswer = E_FAIL;
  Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()), PeerAccept().get());
  // The user first hears of the accept and then of the closing, with reason 1, because there is no
  // caller to return the error to.
  EXPECT_EQ(sink->calls, (QStringList{u"handshake 5"_s, u"closed 1"_s}));
  WORD type = 0;
  EXPECT_EQ(Shaker().lastConfig->GetWord(LongCnnKey::kCancelType, &type), S_OK);
  EXPECT_EQ(type, LongCnnCancelType::kConnectorsTimedOut);
}

// The answering side takes the sync server from the request's extension and sends it back in its
// own, so both sides end up with the same one.
TEST_F(ConnectionTest, TheAnsweringSideAcceptsWithTheRequestersSyncServer) {
  auto request = NewData();
  request->SetWord(u"wVer", 290);
  auto context = NewData();
  // The extension sits in the context data handed over with the request, not in the request
  // itself.
  SetMem(context.get(), kProtocolExtensionKey, ExtensionWith(0x55, 4, "peer-tcp"));
  const auto connection = Adopted(request.get(), context.get());
  DWORD target = 0;
  WORD version = 0;
  BOOL active = TRUE;
  EXPECT_EQ(Config(connection.get())->GetTargetUin(&target), S_OK);
  EXPECT_EQ(Config(connection.get())->GetTargetVer(&version), S_OK);
  EXPECT_EQ(Config(connection.get())->GetActive(&active), S_OK);
  EXPECT_EQ(target, kPeer);
  EXPECT_EQ(version, 290);
  EXPECT_FALSE(active);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kRequesting);

  // An accept that does not go out may be tried again; the peer's connectors wait for it.
  incoming->answers.reply = E_FAIL;
  // Reported by the channel while Accept prepares the connectors, and so part of the reply.
  Channel().ownInfo = {{1, "own-udp"}};
  EXPECT_EQ(connection->Accept(0, nullptr), E_FAIL);
  // The peer's information is handed on only after the reply has gone out; passing it on earlier
  // would repeat it with the second attempt.
  EXPECT_TRUE(Channel().peerConnectors.empty());
  incoming->answers.reply = S_OK;
  EXPECT_EQ(connection->Accept(0, nullptr), S_OK);
  EXPECT_EQ(incoming->calls, (QStringList{u"Reply"_s, u"Reply"_s}));
  // Combines the requester's sync server 0x55 with this side's own connector information.
  EXPECT_EQ(MemOf(incoming->lastExtensions.get(), kProtocolExtensionKey), ExtensionWith(0x55, 1, "own-udp"));
  // The peer's kind 4 comes first and then the sync server as kind 256: 0x55 low byte first is 55
  // 00 00 00, with two zero bytes after it. Each appears once despite the two accepts.
  const std::vector<std::pair<WORD, QByteArray>> preConnected = {{4, "peer-tcp"},
                                                                 {256, QByteArray::fromHex("550000000000")}};
  EXPECT_EQ(Channel().peerConnectors, preConnected);
}

TEST_F(ConnectionTest, ARefusalCarriesTheApplicationsReason) {
  const auto connection = Adopted();
  auto refusal = NewData();
  SetMem(refusal.get(), u"bufRefuseSeason", "no time");
  incoming->answers.refuse = E_FAIL;
  // A refusal that could not be sent leaves the session open, so the second call is allowed and
  // closes it.
  EXPECT_EQ(connection->Refuse(refusal.get()), E_FAIL);
  incoming->answers.refuse = S_OK;
  EXPECT_EQ(connection->Refuse(refusal.get()), S_OK);
  // The application's bufRefuseSeason is passed to the handshaker under bufwCancelReason, the
  // reverse of what happens to a refusal from the peer.
  EXPECT_EQ(MemOf(incoming->lastConfig.get(), u"bufwCancelReason"), "no time");
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kClosed);
}

TEST_F(ConnectionTest, CancelWithdrawsTheRequestWithItsType) {
  // Before the request left: it never leaves.
  auto waiting = NewConnection();
  ASSERT_EQ(waiting->Connect(0, nullptr), S_OK);
  (void)waiting->Cancel(nullptr);
  // Twice the 100 ms wait, so a timer that survived the cancel would have made a handshaker by
  // now.
  clock->advance(200);
  EXPECT_TRUE(handShakes->made.empty());
  EXPECT_EQ(StateOf(waiting.get()), LongCnnState::kClosed);

  const auto connection = Requesting();
  auto info = NewData();
  info->SetWord(LongCnnKey::kCancelType, 5);
  Shaker().answers.cancel = E_FAIL;
  // A cancel that cannot be sent leaves the session as it was, which is why the next one may
  // succeed.
  EXPECT_EQ(connection->Cancel(info.get()), E_FAIL);
  Shaker().answers.cancel = S_OK;
  EXPECT_EQ(connection->Cancel(info.get()), S_OK);
  WORD type = 0;
  EXPECT_EQ(Shaker().lastConfig->GetWord(LongCnnKey::kCancelType, &type), S_OK);
  // The application's own type travels to the peer unchanged.
  EXPECT_EQ(type, 5);
  // The successful cancel has closed the session, so there is nothing left to withdraw.
  EXPECT_EQ(connection->Cancel(nullptr), E_ACCESSDENIED);
}

TEST_F(ConnectionTest, ClosingDuringTheHandshakeCancelsIt) {
  const auto connection = Requesting();
  EXPECT_EQ(connection->Close(), S_OK);
  EXPECT_EQ(Shaker().calls, (QStringList{u"Request"_s, u"Cancel"_s}));
  // The connection has unadvised itself, so later handshake events cannot reach it.
  EXPECT_TRUE(Shaker().sinks.empty());
  // The smart channel was never connected at this point, and ending the session takes only the
  // cancel.
  EXPECT_EQ(Channel().closes, 0);
  EXPECT_EQ(StateOf(connection.get()), LongCnnState::kClosed);
}

// A session that ended on a relay server sends the next sessions with that peer straight to
// the relay servers while its stamp is under 1800 seconds old.
TEST_F(ConnectionTest, QuickRelayLastsUnderThirtyMinutes) {
  // The stamp is taken from this clock when the first session connects over a relay, so the ages
  // below count from 10000.
  now = 10000;
  {
    const auto first = Requesting();
    Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(first.get()), PeerAccept().get());
    Channel().Connected(ChannelInfo(LongCnnConnectorType::kRelayTcp).get());
  }
  struct Row {
    DWORD age;
    std::vector<WORD> types;
  };
  // Age 0 expects the full list, 1799 is the last second that gives only the relay types 7 and 8,
  // and 1800 is back to the full list. These sessions never connect, so none of them renews the
  // stamp.
  for (const Row& row : {Row{0, {1, 2, 3, 4, 7, 8}}, Row{1799, {7, 8}}, Row{1800, {1, 2, 3, 4, 7, 8}}}) {
    SCOPED_TRACE(row.age);
    now = 10000 + row.age;
    const auto next = Requesting();
    EXPECT_EQ(CreationalTypes(Config(next.get()).get()), row.types);
  }
}

TEST_F(ConnectionTest, ARelayOnlySessionLeavesNoQuickRelayStamp) {
  const auto connection = Requesting();
  // Restriction 2 allows relays only, so ending on one says nothing about whether a direct
  // connection to this peer would work.
  Config(connection.get())->SetRestrictedChannelType(2);
  Shaker().Fire(HandShakerEvent::kPeerAccepted, SessionOf(connection.get()), PeerAccept().get());
  Channel().Connected(ChannelInfo(LongCnnConnectorType::kRelayUdp).get());
  DWORD value = 0;
  DWORD stamp = 0;
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), E_FAIL);
  // A direct channel leaves none either; a switch to a relay does.
  Config(connection.get())->SetRestrictedChannelType(0);
  Channel().Switched(ChannelInfo(LongCnnConnectorType::kWanTcp).get());
  // The direct type kWanTcp leaves no entry even without a restriction.
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), E_FAIL);
  Channel().Switched(ChannelInfo(LongCnnConnectorType::kRelayUdp).get());
  EXPECT_EQ(manager->GetQuickServerRelay(kPeer, &value, &stamp), S_OK);
  // The entry is stored with the value 1, and a switch is enough to make it; the channel need not
  // have started on a relay.
  EXPECT_EQ(value, 1u);
}

}  // namespace
}  // namespace peer_test
