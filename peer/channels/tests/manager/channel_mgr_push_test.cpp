// The peer's side of the exchange through the server: the connector-information notice this
// side sends and its time-out, and the handlers of the pushes 0xff14 (the peer's connector
// information) and 0xff22 (the peer's relay instruction) on recorded bodies.
#include "channel_mgr_fixture.h"
#include "codec/long_cnn_bodies.h"
#include "interfaces/cs_receiver.h"
#include "manager/connector_context.h"
#include "shared/field_coder.h"

namespace {

using namespace manager_test;

constexpr DWORD kConnectorInfoPush = 0xff14;
constexpr DWORD kRelayPush = 0xff22;

// Encodes in the Sending role, as the peer would, so the push handlers under test have to decode
// real bytes.
ComPtr<IBuffer> Encode(peerway::LongCnnBody kind, IBaseData* body) {
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBuffer> encoded;
  EXPECT_EQ(peerway::CreateLongCnnBodyCoder(kind, peerway::BodyRole::Sending, coder.Put()), S_OK);
  EXPECT_EQ(coder->Encode(body, encoded.Put()), S_OK);
  return encoded;
}

// The session id 1 plays no part here: the same GUID is accepted for session 9, because the
// sessions' configurations come from the same helper.
ComPtr<IBuffer> AppGuid() {
  auto config = SessionConfig(1, TRUE, kPeer);
  ComPtr<IBuffer> app;
  EXPECT_EQ(config->GetAppGuidBuffer(app.Put()), S_OK);
  return app;
}

// A notice as the peer's manager sends it.
ComPtr<IBuffer> Notice(WORD subCommand, DWORD sessionId, const CBuffer& context) {
  // Sub-command 101 marks a notice from the active side and 102 one from the passive side, so a
  // passive session takes 101 and an active one 102. The context is a nested record of its own,
  // which lets a test pair a sound body with a broken context.
  ComPtr<IBaseData> body;
  EXPECT_TRUE(BaseData::CreateData(body.Put()));
  body->SetMem(u"buf16AppGuid", AppGuid().get());
  body->SetWord(u"wLongCnnVer", 201);
  body->SetWord(u"wRestrictedNetProtocol", 0);
  body->SetDword(u"dwSessionId", sessionId);
  body->SetMem(u"bufCLTempKey", Buffer(QByteArray()).get());
  body->SetWord(u"wSubCmd", subCommand);
  body->SetMem(u"bufwContextData", ComPtr<IBuffer>(context.PeekBuffer()).get());
  body->SetMem(u"bufwReservedField", Buffer(QByteArray()).get());
  return Encode(peerway::LongCnnBody::ConnectorInfo, body.get());
}

// The server type and the ordered flag vary because together they choose the connector kind. The
// address, port, room number and key are fixed, so a test can compare them with what reaches the
// connector.
ComPtr<IBuffer> RelayInstruction(DWORD sessionId, BYTE serverType, BYTE ordered, IBuffer* app) {
  ComPtr<IBaseData> body;
  EXPECT_TRUE(BaseData::CreateData(body.Put()));
  body->SetMem(u"buf16AppGuid", app);
  body->SetByte(u"cRelayServerType", serverType);
  body->SetDword(u"dwSessionId", sessionId);
  body->SetByte(u"bActive", 1);
  body->SetDword(u"dwRelayServerIP", 0x0403020a);
  body->SetWord(u"wRelayServerPort", 5017);
  body->SetDword(u"dwRelayServerRoomNumber", 0x11223344);
  // Sixteen characters, the length the field's name asks for.
  body->SetMem(u"buf16byteRoomKey", Buffer("0123456789abcdef").get());
  body->SetByte(u"cOrdered", ordered);
  return Encode(peerway::LongCnnBody::UseRelayServer, body.get());
}

// Passed along as opaque bytes: the tests only check that the connector receives them unchanged.
const QByteArray kPeerAddress = QByteArray::fromHex("0a0000021f91");

// The peer's context names its own connector, 1, and this side answers with the counterpart, 4.
// The first notice creates an attempt; the second finds it by its sequence number and only calls
// connect again.
TEST_F(ChannelMgrTest, AnActivePeersNoticeStartsTheAnsweringConnectorOnceAndThenFeedsIt) {
  start({4});
  const auto callback = session(9, FALSE);
  const CBuffer context = peerway::BuildConnectorContext(77, 1, Buffer(kPeerAddress).get());

  EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Notice(101, 9, context).get()), S_OK);
  // An ASSERT, since the lines below index the first log.
  ASSERT_EQ(connectors.kinds(), std::vector<WORD>{4});
  EXPECT_FALSE(connectors.logs[0]->active);
  EXPECT_EQ(connectors.logs[0]->peerListenInfos, std::vector<QByteArray>{kPeerAddress});
  // Connection type 2 covers both halves of the pair: GetChannel with type 2 starts kind 1 on the
  // active side.
  EXPECT_EQ(connectors.logs[0]->connects[0].dwConnectionType, 2u);
  const peerway::PrepareEntry* entry = mgr->Pools().Prepared()[0].get();
  // The attempt takes over the peer's number 77 instead of drawing its own, which is how the
  // repeated notice below is matched to it.
  EXPECT_EQ(entry->sequenceId, 77);
  EXPECT_TRUE(entry->peerWaiting);
  // No GetChannel call stands behind this attempt; the peer's notice alone started it.
  EXPECT_FALSE(entry->provide);

  EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Notice(101, 9, context).get()), S_OK);
  EXPECT_EQ(connectors.logs.size(), 1u);
  EXPECT_EQ(connectors.logs[0]->connects.size(), 2u) << "the same attempt is told the address again";
}

TEST_F(ChannelMgrTest, NoticesForNoSessionOfThisSideOrFromAnotherUserChangeNothing) {
  // All four kinds are on, so an empty connector log at the end cannot be put down to the
  // switches.
  start({1, 2, 4, 8});
  const auto callback = session(9, FALSE);
  const CBuffer context = peerway::BuildConnectorContext(77, 1, Buffer(kPeerAddress).get());
  // Each row changes one field of the notice that the previous test shows being accepted: the
  // sender, the session id or the sub-command. Such notices are dropped with S_OK, not reported as
  // errors.
  const struct {
    const char* name;
    DWORD fromUin;
    WORD subCommand;
    DWORD sessionId;
    HRESULT expected;
  } cases[] = {
      {"another user", kPeer + 1, 101, 9, S_OK},
      {"no such session", kPeer, 101, 10, S_OK},
      {"the active side's notice to an active session", kPeer, 102, 9, S_OK},
      {"an unknown sub-command", kPeer, 103, 9, S_OK},
      {"session id 0", kPeer, 101, 0, S_OK},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(c.fromUin).get(),
                                  Notice(c.subCommand, c.sessionId, context).get()),
              c.expected)
        << c.name;
  // A body that cannot be decoded is dropped with S_OK as well, unlike the relay push, which
  // answers E_FAIL.
  EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Buffer("\x01").get()), S_OK);
  // Here the body decodes and matches session 9, so the handler gets as far as the context and its
  // failure shows. The explicit length 3 keeps the zero bytes that a plain C string would end at.
  EXPECT_EQ(
      mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Notice(101, 9, CBuffer("\x02\x00\x00", 3)).get()),
      E_FAIL)
      << "a context without a tag-1 record";
  EXPECT_TRUE(connectors.logs.empty());
}

// An active session never starts a connector from a 102 notice; the notice has to carry the
// sequence number of an attempt that PreCreate or GetChannel began.
TEST_F(ChannelMgrTest, APassivePeersNoticeReachesOnlyAnAttemptThisSideStarted) {
  start({1});
  const auto callback = session(9, TRUE);
  ASSERT_EQ(mgr->PreCreate(callback.get(), 0, nullptr), S_OK);
  ASSERT_EQ(connectors.kinds(), std::vector<WORD>{1});
  // The manager chose this number, so it is read from the pool and not assumed.
  const WORD sequence = mgr->Pools().Prepared()[0]->sequenceId;

  // The cast wraps 0xffff to 0, which still differs from the real number. Kind 4 is the right
  // counterpart of 1, so only the sequence can cause the mismatch.
  const CBuffer strange = peerway::BuildConnectorContext(WORD(sequence + 1), 4, nullptr);
  EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Notice(102, 9, strange).get()), S_OK);
  EXPECT_EQ(connectors.logs.size(), 1u);
  EXPECT_EQ(connectors.logs[0]->connects.size(), 1u);

  // With the matching number the running connector is told to connect a second time. No address is
  // given, and none is needed for that.
  const CBuffer answer = peerway::BuildConnectorContext(sequence, 4, nullptr);
  EXPECT_EQ(mgr->OnCCExDataCome(kConnectorInfoPush, Header(kPeer).get(), Notice(102, 9, answer).get()), S_OK);
  EXPECT_EQ(connectors.logs[0]->connects.size(), 2u);
}

// GetChannel, unlike PreCreate, sends the listener's information through the server and not
// through the handshake report. The test follows the request from its fields to the sink that the
// sender would call on a time-out.
TEST_F(ChannelMgrTest, AProvidedListenerSendsItsNoticeThroughTheServerAndItsTimeOutFailsTheRequest) {
  // Set before GetChannel, because the connector made there is the one that reports this address.
  connectors.listenInfo = QByteArray::fromHex("7f0000011f90");
  start({1});
  const auto callback = session(9, TRUE);
  ASSERT_EQ(mgr->GetChannel(callback.get(), 2, 0), S_OK);
  ASSERT_EQ(sender->sent.size(), 1u);
  // The recorded entry keeps the request alive for this raw pointer.
  IBaseData* request = sender->sent[0].request.get();
  WORD command = 0;
  WORD subCommand = 0;
  WORD noticeKind = 0;
  DWORD toUin = 0;
  DWORD sessionId = 0;
  CBuffer context;
  // The colon belongs to the key: the two keys ending in it hold the command numbers 22 and 10,
  // while "wSubCmd" without one is the notice's own field, 101 or 102.
  EXPECT_EQ(request->GetWord(u"wCsCmdNo:", &command), S_OK);
  EXPECT_EQ(request->GetWord(u"wSubCmdNo:", &subCommand), S_OK);
  EXPECT_EQ(request->GetWord(u"wSubCmd", &noticeKind), S_OK);
  EXPECT_EQ(request->GetDword(u"dwToUin", &toUin), S_OK);
  EXPECT_EQ(request->GetDword(u"dwSessionId", &sessionId), S_OK);
  ASSERT_TRUE(BaseData::GetMem(request, u"bufwContextData", context));
  EXPECT_EQ(command, 22);
  EXPECT_EQ(subCommand, 10);
  EXPECT_EQ(noticeKind, 101) << "sent by the active side";
  EXPECT_EQ(toUin, kPeer);
  EXPECT_EQ(sessionId, 9u);
  peerway::ConnectorContext read;
  ASSERT_TRUE(peerway::ReadConnectorContext(context.GetData(), context.GetSize(), read));
  EXPECT_EQ(read.connectorId, 1);
  EXPECT_EQ(read.bindInfo.ToByteArray(), connectors.listenInfo);
  // Encoding with the coder that went to the sender shows that the request holds what the wire
  // format needs.
  ComPtr<IBuffer> encoded;
  EXPECT_EQ(sender->sent[0].coder->Encode(request, encoded.Put()), S_OK) << "the body codes";
  EXPECT_TRUE(callback->reports.empty()) << "nothing goes through the handshake";

  // Kind 1 is the only attempt of type 2, so its time-out leaves nothing to wait for and the
  // request ends with a report.
  EXPECT_EQ(sender->sent[0].sink->OnTimeOut(request), S_OK);
  EXPECT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kGetChannelFailed});
}

// The refusal comes back while GetChannel is still running, yet GetChannel answers S_OK and the
// session learns of the failure through its report. The failed entry stays in the pool.
TEST_F(ChannelMgrTest, ANoticeTheSenderRefusesFailsItsAttempt) {
  connectors.listenInfo = QByteArray::fromHex("7f0000011f90");
  sender->answer = E_FAIL;
  start({1});
  const auto callback = session(9, TRUE);
  EXPECT_EQ(mgr->GetChannel(callback.get(), 2, 0), S_OK);
  EXPECT_TRUE(mgr->Pools().Prepared()[0]->failed);
  EXPECT_EQ(callback->codes(), std::vector<LONG>{ChnMgrCallbackCode::kGetChannelFailed});
}

struct RelayCase {
  const char* name;
  BYTE serverType;
  BYTE ordered;
  HRESULT expected;
  WORD kind;  // 0: no connector
};

TEST_F(ChannelMgrTest, TheRelayInstructionStartsTheRoomConnectorItNames) {
  // With the ordered flag set, type 2 leads to 501 and an unknown type to nothing; without it,
  // type 2 and the unknown type 9 both lead to 500. The UDP rows start nothing although 502 and
  // 503 are on in the file, because the manager refuses those two kinds.
  const RelayCase cases[] = {
      {"open over TCP", 2, 1, S_OK, 501},           {"open over UDP", 1, 1, S_OK, 0},
      {"open of an unknown kind", 7, 1, S_OK, 0},   {"apply over TCP", 2, 0, S_OK, 500},
      {"apply of any other kind", 9, 0, S_OK, 500}, {"apply over UDP", 1, 0, S_OK, 0},
  };
  for (const auto& c : cases) {
    // A new manager per row gives empty pools, so session id 9 can be used again. The connector
    // factory is kept, hence the clear() after it.
    start({500, 501, 502, 503});
    connectors.clear();
    const auto callback = session(9, FALSE);
    EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer).get(),
                                  RelayInstruction(9, c.serverType, c.ordered, AppGuid().get()).get()),
              c.expected)
        << c.name;
    if (!c.kind) {
      EXPECT_TRUE(connectors.logs.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(connectors.kinds(), std::vector<WORD>{c.kind}) << c.name;
    ASSERT_EQ(connectors.logs[0]->specificParams.size(), 1u);
    IBaseData* param = connectors.logs[0]->specificParams[0].get();
    WORD applyType = 0;
    WORD targetVersion = 0;
    EXPECT_EQ(param->GetWord(u"wApplyType", &applyType), S_OK);
    EXPECT_EQ(param->GetWord(u"wTargetVer", &targetVersion), S_OK);
    EXPECT_EQ(applyType, 3);
    EXPECT_EQ(targetVersion, 1234);
    DWORD roomIp = 0;
    WORD roomPort = 0;
    DWORD roomNumber = 0;
    CBuffer roomKey;
    // Starts as TRUE so that the FALSE expected below must have been written by the manager.
    BOOL strategic = TRUE;
    // Kind 501 joins the room the peer names, so it needs address, port, number and key. For 500
    // the flag is checked instead: a room the peer asks for is not a strategic switch, whereas one
    // this side requests beside a busy channel is.
    if (c.kind == 501) {
      EXPECT_EQ(param->GetDword(u"dwOpenRelayServerIP", &roomIp), S_OK);
      EXPECT_EQ(param->GetWord(u"wOpenRelayServerPort", &roomPort), S_OK);
      EXPECT_EQ(param->GetDword(u"dwOpenRoomNo", &roomNumber), S_OK);
      EXPECT_TRUE(BaseData::GetMem(param, u"bufOpenRoomKey", roomKey));
      EXPECT_EQ(roomIp, 0x0403020au);
      EXPECT_EQ(roomPort, 5017);
      EXPECT_EQ(roomNumber, 0x11223344u);
      EXPECT_EQ(roomKey.ToByteArray(), QByteArray("0123456789abcdef"));
    } else {
      EXPECT_EQ(param->GetBool(u"bStrategySwitch", &strategic), S_OK);
      EXPECT_FALSE(strategic);
    }
    EXPECT_TRUE(mgr->Pools().Prepared()[0]->peerWaiting);
    // A repeated relay instruction is an error, while a repeated connector notice is fed to the
    // running attempt.
    EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer).get(),
                                  RelayInstruction(9, c.serverType, c.ordered, AppGuid().get()).get()),
              E_FAIL)
        << c.name << ": a second instruction for a running room";
  }
}

// Instructions that decode but do not concern a passive session of this application and peer give
// S_FALSE; one that does not decode gives E_FAIL. Both room kinds are on, so the switches are not
// what stops them.
TEST_F(ChannelMgrTest, ARelayInstructionForAnotherApplicationOrFromAnotherUserIsIgnored) {
  start({500, 501});
  const auto passive = session(9, FALSE);
  // Same peer and application as session 9, so being active is the only reason its instruction is
  // ignored.
  const auto active = session(10, TRUE);
  EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer).get(),
                                RelayInstruction(9, 2, 1, Buffer("another app....!").get()).get()),
            S_FALSE);
  EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer + 1).get(), RelayInstruction(9, 2, 1, AppGuid().get()).get()),
            S_FALSE);
  EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer).get(), RelayInstruction(10, 2, 1, AppGuid().get()).get()),
            S_FALSE)
      << "only the passive side is told";
  EXPECT_EQ(mgr->OnCCExDataCome(kRelayPush, Header(kPeer).get(), Buffer("\x00").get()), E_FAIL);
  EXPECT_TRUE(connectors.logs.empty());
}

}  // namespace
