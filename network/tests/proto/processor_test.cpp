// Requests, replies, pushes and time-outs through a processor and a real channel, against
// the fake server on 127.0.0.1 over UDP and TCP.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "interfaces/channel.h"
#include "net_core.h"
#include "recording_sinks.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"

using namespace proto_test;
using namespace Qt::StringLiterals;
using testing_net::CsRequest;
using testing_net::FakeCsServer;
using testing_support::runUntil;

namespace {

constexpr DWORD kOwnUin = 10001;
// Shared by the server and the processors under test; both ends must hold the same key, or neither
// could read the other's enciphered bodies.
const QByteArray kSessionKey = Key('S');

LONG connectTypeOf(FakeCsServer::Transport transport) {
  return transport == FakeCsServer::Transport::Tcp ? kConnectTcp : kConnectUdp;
}

// Gives a processor its Uin and session key in one SetOption call. The assertion leaves only this
// helper on failure, so the calling test goes on.
void setSession(IIMCSProcessorForLogin* processor, const QByteArray& key = kSessionKey) {
  const auto options = MakeData();
  options->SetDword(u"dwUin", kOwnUin);
  SetMem(options.get(), u"buf16SessionKey", key);
  ASSERT_EQ(processor->SetOption(options.get()), S_OK);
}

// Quick retries for requests that are meant to time out: one repeat, 100 ms apart.
void quickRetries(IBaseData* request, BYTE retries = 1) {
  // The limit counts repeats, not sendings: with 1 the server sees two packets, the first and one
  // repeat.
  request->SetByte(u"CS_cRetryLimit", retries);
  request->SetDword(u"CS_dwRetryInterval", 0);
}

// Runs a test body against a started processor whose channel is connected to the fake server, once
// for each transport in the instantiation below. The processor and its ICSSender interface are two
// references to one object, so a test that wants it gone must reset both.
class ProcessorTest : public ::testing::TestWithParam<FakeCsServer::Transport> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    // The server has to listen before newProcessor runs, because that reads the port from it.
    ASSERT_TRUE(server.listen());
    server.setKey(kSessionKey);
    manager = core.service<IIMConnectionMgr>();
    ASSERT_TRUE(manager);
    processor = newProcessor();
    ASSERT_TRUE(processor);
    sender = processor.As<ICSSender>();
    ASSERT_TRUE(sender);
    ASSERT_EQ(processor->Start(), S_OK);
    // Start returns before the connection is up; the result comes later through the event sink,
    // where 0 stands for success. Waiting here lets the test bodies send at once.
    ASSERT_TRUE(runUntil([&] { return !events->connects.empty(); }));
    EXPECT_EQ(events->connects, std::vector<LONG>{0});
  }

  void TearDown() override {
    // The pointer is null when SetUp failed early or when a test has released the processor
    // itself.
    if (processor) (void)processor->Stop();
  }

  // Creates a processor with sink, session and server set, but leaves Start to the caller. It
  // returns an empty pointer on failure, since ASSERT macros cannot be used in a function that
  // returns a value.
  ComPtr<IIMCSProcessorForLogin> newProcessor() {
    ComPtr<IIMCSProcessorForLogin> created;
    if (FAILED(manager->CreateCSProcessor(created.Put()))) return {};
    (void)created->SetEventSink(events.get());
    setSession(created.get());
    (void)created->SetServer(BStr(u"127.0.0.1"_s).get(), server.port(), connectTypeOf(GetParam()));
    return created;
  }

  // Every request is answered with "re:" and its body.
  void echoReplies() {
    server.setHandler([this](const CsRequest& r) { server.reply(r, "re:" + r.body); });
  }

  // Waits until `count` packets have reached the server.
  bool serverGot(std::size_t count) {
    // Compares with >= because a repeated sending counts as a further request.
    return runUntil([&] { return server.requests().size() >= count; });
  }

  // Declared first and so destroyed last: the manager, the processors and the sinks below are let
  // go while the core still exists.
  NetCore core;
  FakeCsServer server{GetParam()};
  ComPtr<IIMConnectionMgr> manager;
  ComPtr<IIMCSProcessorForLogin> processor;
  ComPtr<ICSSender> sender;
  ComPtr<RecordingProcessorSink> events = RecordingProcessorSink::Make();
  ComPtr<RecordingReplySink> replies = RecordingReplySink::Make();
  ComPtr<IProtocolParseBase> coder = MakeCoder();
};

TEST_P(ProcessorTest, RequestIsEncipheredAndItsReplyDecoded) {
  echoReplies();
  const auto request = MakeRequest(0x12, 0x34, "hello, server: 0123456789");
  request->SetDword(u"dwToUin", 777);
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));

  ASSERT_EQ(server.requests().size(), 1u);
  const CsRequest& seen = server.requests()[0];
  EXPECT_EQ(seen.header.cmd, 0x12);
  EXPECT_EQ(seen.header.subCmd, 0x34);
  EXPECT_EQ(seen.header.crypt, 1);
  EXPECT_EQ(seen.header.fromUin, kOwnUin);
  EXPECT_EQ(seen.header.toUin, 777u);
  // The body has 25 bytes, so with the 30 that the packet adds the length field must read 55.
  EXPECT_EQ(seen.header.length, DWORD(30 + 25));
  // The number has to fit 16 bits, because the reply hands it back as a WORD.
  EXPECT_LE(seen.header.seq, 0xFFFFu);
  EXPECT_EQ(seen.body, "hello, server: 0123456789");
  // The raw bytes differ from the deciphered body, which shows that the text did not cross the
  // wire as it was.
  EXPECT_NE(seen.rawBody, seen.body);

  ASSERT_EQ(replies->replies.size(), 1u);
  IBaseData* reply = replies->replies[0].reply.get();
  // The sink gets back the very request object that was sent, so a caller can match replies by
  // pointer.
  EXPECT_EQ(replies->replies[0].request.get(), request.get());
  EXPECT_EQ(GetMem(reply, u"bufBody"), "re:hello, server: 0123456789");
  EXPECT_EQ(WordOf(reply, u"wCsCmdNo:"), 0x12);
  EXPECT_EQ(WordOf(reply, u"wSubCmdNo:"), 0x34);
  EXPECT_EQ(WordOf(reply, u"wCsSenderSeq"), WORD(seen.header.seq));
  EXPECT_EQ(DwordOf(reply, u"dwFromUin"), 0u);
  EXPECT_EQ(DwordOf(reply, u"dwToUin"), kOwnUin);
  EXPECT_TRUE(events->pushes.empty());
}

TEST_P(ProcessorTest, RequestsOfOneCommandAreNumberedInTurn) {
  echoReplies();
  const auto first = MakeRequest(5, 1, "a");
  const auto second = MakeRequest(5, 2, "b");
  ASSERT_EQ(sender->SendCommand(first.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_EQ(sender->SendCommand(second.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 2; }));
  ASSERT_EQ(server.requests().size(), 2u);
  // Both sides are cut to 16 bits so that the check also holds at the wrap: after 0xFFFF the sum
  // is 0x10000, which becomes 0. The two requests differ in their sub-command, yet share one
  // count.
  EXPECT_EQ(WORD(server.requests()[1].header.seq), WORD(server.requests()[0].header.seq + 1));
  EXPECT_EQ(replies->replies.size(), 2u);
}

TEST_P(ProcessorTest, ServerPushReachesTheEventSinkOnce) {
  // The server learns where the client is from its first packet.
  const auto hello = MakeRequest(1, 1, "hi");
  // No reply sink and a wait flag of 0: the packet goes out and nothing is kept for an answer.
  ASSERT_EQ(sender->SendCommand(hello.get(), coder.get(), nullptr, 0), S_OK);
  ASSERT_TRUE(serverGot(1));

  server.push(0xFF01, 77, "pushed body, sixteen+");
  server.push(0xFF01, 77, "pushed body, sixteen+");  // a repeat within the window
  server.push(0xFF06, 78, "second");
  // Three pushes went out and two are expected. The repeat was sent before the last one, so had it
  // been let through it would stand at index 1, where 0xFF06 is checked below.
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 2; }));
  EXPECT_EQ(events->commands, (std::vector<WORD>{7, 7}));
  IBaseData* push = events->pushes[0].get();
  EXPECT_EQ(WordOf(push, u"wCsCmdNo:"), 7);
  EXPECT_EQ(WordOf(push, u"wSubCmdNo:"), 0xFF01);
  EXPECT_EQ(WordOf(push, u"wCsSenderSeq"), 77);
  EXPECT_EQ(DwordOf(push, u"dwToUin"), 0u);
  // Pushes carry their body as bufBodyBuf, whereas the replies in these tests are read from
  // bufBody.
  EXPECT_EQ(GetMem(push, u"bufBodyBuf"), "pushed body, sixteen+");
  EXPECT_EQ(ByteOf(push, u"cMainVer"), 1);
  EXPECT_EQ(ByteOf(push, u"cSubVer"), 0);
  EXPECT_EQ(WordOf(events->pushes[1].get(), u"wSubCmdNo:"), 0xFF06);

  // The sender's version bytes and Uin come with the push as the header has them.
  CsPacket::Header versioned;
  versioned.mainVer = 3;
  versioned.subVer = 12;
  versioned.cmd = FakeCsServer::kPushCommand;
  versioned.subCmd = 0xFF22;
  // A number not used by the pushes above, so this one cannot be taken for a repeat.
  versioned.seq = 79;
  versioned.fromUin = 20002;
  versioned.toUin = kOwnUin;
  // The client recorded with the first request says where to send; the last argument asks for an
  // enciphered body, as in the default push.
  server.sendPacket(server.requests()[0].client, versioned, "versioned push body", true);
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 3; }));
  IBaseData* third = events->pushes[2].get();
  EXPECT_EQ(ByteOf(third, u"cMainVer"), 3);
  EXPECT_EQ(ByteOf(third, u"cSubVer"), 12);
  EXPECT_EQ(DwordOf(third, u"dwFromUin"), 20002u);
  EXPECT_EQ(DwordOf(third, u"dwToUin"), kOwnUin);
  EXPECT_EQ(GetMem(third, u"bufBodyBuf"), "versioned push body");
}

TEST_P(ProcessorTest, PlainPushesWhenTheSessionSaysSo) {
  const auto options = MakeData();
  // Set on the session and not on a request, because a push has no request of its own that could
  // say how to read it.
  options->SetBool(u"SC_bNoCrypt", TRUE);
  ASSERT_EQ(processor->SetOption(options.get()), S_OK);
  const auto hello = MakeRequest(1, 1, "hi");
  ASSERT_EQ(sender->SendCommand(hello.get(), coder.get(), nullptr, 0), S_OK);
  ASSERT_TRUE(serverGot(1));
  // The last argument sends the body unenciphered. The session key from SetUp is still set, so it
  // is the option that decides how the body is read.
  server.push(0xFF02, 5, "plain push body of some length", false);
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 1; }));
  EXPECT_EQ(GetMem(events->pushes[0].get(), u"bufBodyBuf"), "plain push body of some length");
}

TEST_P(ProcessorTest, RepeatedReplyIsDeliveredOnce) {
  server.setHandler([this](const CsRequest& r) {
    server.reply(r, "once");
    server.reply(r, "once");
    server.push(0xFF09, 1, "marker");  // arrives after both copies
  });
  const auto request = MakeRequest(3, 3, "x");
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  // The marker follows both copies, so once it is there the second copy has been dealt with. One
  // reply and one push in total show that the copy was neither delivered again nor turned into a
  // push.
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 1; }));
  EXPECT_EQ(replies->replies.size(), 1u);
  EXPECT_EQ(WordOf(events->pushes[0].get(), u"wSubCmdNo:"), 0xFF09);
}

TEST_P(ProcessorTest, UnansweredRequestTimesOutAfterItsRetriesAndALateReplyIsAPush) {
  const auto request = MakeRequest(4, 0, "nobody answers");
  quickRetries(request.get());
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  // answers() counts replies and time-outs together, so the wait ends on either; the next check
  // tells which it was.
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));
  ASSERT_EQ(replies->timeOuts.size(), 1u);
  EXPECT_EQ(replies->timeOuts[0].get(), request.get());
  ASSERT_TRUE(serverGot(2));  // the first sending and one repeat
  // A repeat keeps the number of the first sending, so a reply to either copy fits the same
  // request.
  EXPECT_EQ(server.requests()[0].header.seq, server.requests()[1].header.seq);

  // The time-out has removed the record of the request. With nothing to match, the reply goes to
  // the event sink as a push, and the reply sink hears no more.
  server.reply(server.requests()[0], "too late");
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 1; }));
  EXPECT_EQ(WordOf(events->pushes[0].get(), u"wCsCmdNo:"), 4);
  EXPECT_EQ(replies->answers(), 1u);
}

TEST_P(ProcessorTest, ReplyThatCannotBeDecodedEndsInTheTimeOut) {
  server.setHandler([this](const CsRequest& r) { server.reply(r, "short"); });
  const auto failing = MakeCoder<FailingCoder>();
  const auto request = MakeRequest(6, 0);
  // Two repeats let the server answer up to three times, so later copies of the unreadable reply
  // arrive while the request is still waiting.
  quickRetries(request.get(), 2);
  ASSERT_EQ(sender->SendCommand(request.get(), failing.get(), replies.get(), 1), S_OK);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));
  // A reply that the coder rejects does not finish the request. The sink gets no OnReply for it,
  // just the time-out once the retries have run out.
  EXPECT_EQ(replies->timeOuts.size(), 1u);
  EXPECT_TRUE(events->pushes.empty());  // later copies of the reply are repeats
}

TEST_P(ProcessorTest, PlainRequestAndPlainReply) {
  server.setHandler([this](const CsRequest& r) { server.reply(r, "plain answer, long enough", false); });
  const auto request = MakeRequest(8, 1, "plain request, long enough");
  // Set on the request this time, so it concerns this one command and leaves the session's options
  // alone.
  request->SetBool(u"bCsCmdNoCyrpt", TRUE);
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));
  EXPECT_EQ(server.requests()[0].header.crypt, 0);
  // With crypt 0 in the header the raw bytes are the text itself.
  EXPECT_EQ(server.requests()[0].rawBody, "plain request, long enough");
  ASSERT_EQ(replies->replies.size(), 1u);
  EXPECT_EQ(GetMem(replies->replies[0].reply.get(), u"bufBody"), "plain answer, long enough");
}

TEST_P(ProcessorTest, RequestKeysEncipherAndDecipher) {
  const QByteArray commandKey = Key('c');
  const QByteArray replyKey = Key('r');
  // The session key plays no part in this exchange: the request is enciphered with its own command
  // key and the reply with another one.
  server.setKey(commandKey);
  server.setHandler([&](const CsRequest& r) {
    // The server holds one key at a time. The request has been deciphered before the handler runs,
    // so the key can be changed here for the reply.
    server.setKey(replyKey);
    server.reply(r, "answered with the reply key");
  });
  const auto request = MakeRequest(2, 0, "sent with the command key");
  SetMem(request.get(), u"bufCsCmdCryptKey", commandKey);
  ComPtr<IBaseArray> keys;
  // The request carries an array of keys for its reply; here it holds one 16-byte key.
  ASSERT_EQ(request->CreateArray(u"CsCmdDecryptKeyArray", keys.Put()), S_OK);
  CBuffer key(replyKey.constData(), 16);
  keys->AddMem(key.GetBuffer());
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));
  EXPECT_EQ(server.requests()[0].body, "sent with the command key");
  ASSERT_EQ(replies->replies.size(), 1u);
  IBaseData* reply = replies->replies[0].reply.get();
  EXPECT_EQ(GetMem(reply, u"bufBody"), "answered with the reply key");
  // The decoded reply also names the key that opened it.
  EXPECT_EQ(GetMem(reply, u"bufCsCmdDecryptKey"), replyKey);
}

TEST_P(ProcessorTest, SendCommandRefusals) {
  const auto request = MakeRequest(1, 1, "x");
  EXPECT_EQ(sender->SendCommand(request.get(), nullptr, replies.get(), 1), E_INVALIDARG);
  // A missing request gives E_FAIL, while a missing coder or a request without its sub-command
  // gives E_INVALIDARG. Callers that look at the code must keep the two apart.
  EXPECT_EQ(sender->SendCommand(nullptr, coder.get(), replies.get(), 1), E_FAIL);
  const auto noSub = MakeData();
  noSub->SetWord(u"wCsCmdNo:", 1);
  EXPECT_EQ(sender->SendCommand(noSub.get(), coder.get(), replies.get(), 1), E_INVALIDARG);

  // The same request object is in flight at most once.
  quickRetries(request.get());
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  // S_FALSE is a success code, so SUCCEEDED would not notice that this second call sent nothing.
  // The single time-out below confirms that one record exists.
  EXPECT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_FALSE);
  ASSERT_TRUE(runUntil([&] { return replies->answers() == 1; }));
  EXPECT_EQ(replies->timeOuts.size(), 1u);

  // A processor that was never started sends nothing.
  ComPtr<IIMCSProcessorForLogin> idle;
  ASSERT_EQ(manager->CreateCSProcessor(idle.Put()), S_OK);
  EXPECT_EQ(idle.As<ICSSender>()->SendCommand(request.get(), coder.get(), replies.get(), 1), E_FAIL);
  // SetServer takes the number as it is and returns S_OK; the bad port shows up at Start.
  EXPECT_EQ(idle->SetServer(BStr(u"127.0.0.1"_s).get(), 65536, kConnectTcp), S_OK);
  EXPECT_EQ(idle->Start(), E_FAIL);       // port 65536 is 0 in 16 bits
  EXPECT_EQ(processor->Start(), E_FAIL);  // a channel is held already
}

TEST_P(ProcessorTest, StopAnswersEveryWaitingRequestWithItsTimeOut) {
  const auto a = MakeRequest(1, 1, "a");
  const auto b = MakeRequest(1, 2, "b");
  ASSERT_EQ(sender->SendCommand(a.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_EQ(sender->SendCommand(b.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_EQ(processor->Stop(), S_OK);
  // There is no runUntil in between: the time-outs are delivered inside Stop, before it returns.
  EXPECT_EQ(replies->timeOuts.size(), 2u);
  // A stopped processor refuses to send, even a request whose earlier sending has ended.
  EXPECT_EQ(sender->SendCommand(a.get(), coder.get(), replies.get(), 1), E_FAIL);
}

TEST_P(ProcessorTest, CancelledRequestsAreNeverAnswered) {
  // Two sinks keep the two ways of cancelling apart: a goes by its sink, b by its request object,
  // and c shares b's sink but must survive.
  const auto other = RecordingReplySink::Make();
  const auto a = MakeRequest(1, 1, "a");
  const auto b = MakeRequest(1, 2, "b");
  const auto c = MakeRequest(1, 3, "c");
  ASSERT_EQ(sender->SendCommand(a.get(), coder.get(), replies.get(), 1), S_OK);
  ASSERT_EQ(sender->SendCommand(b.get(), coder.get(), other.get(), 1), S_OK);
  ASSERT_EQ(sender->SendCommand(c.get(), coder.get(), other.get(), 1), S_OK);
  ASSERT_EQ(sender->CancelBySink(replies.get()), S_OK);
  ASSERT_EQ(sender->CancelByRequest(b.get()), S_OK);
  // Cancelling drops the record and not the packet, so the server still gets three requests and
  // can answer them.
  ASSERT_TRUE(serverGot(3));
  for (const CsRequest& r : server.requests()) server.reply(r, "late");
  // The cancelled ones are pushes now; only c is answered.
  ASSERT_TRUE(runUntil([&] { return other->answers() == 1 && events->pushes.size() == 2; }));
  EXPECT_EQ(replies->answers(), 0u);
  EXPECT_EQ(other->replies[0].request.get(), c.get());
  // Nothing is waiting any more, and clearing still succeeds.
  ASSERT_EQ(processor.As<IIMCSProcessorForLogin>()->ClearPending(), S_OK);
}

TEST_P(ProcessorTest, RequestWithoutWaitLeavesNoRecord) {
  echoReplies();
  const auto request = MakeRequest(9, 9, "fire and forget");
  // A sink is passed, but the wait flag of 0 wins: no record is kept, so the echo comes in as a
  // push and the sink stays silent.
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 0), S_OK);
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() == 1; }));
  EXPECT_EQ(replies->answers(), 0u);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_P(ProcessorTest, ChannelMovesToTheServiceProcessorAfterLogin) {
  echoReplies();
  // A request still waiting on the login processor ends with its time-out when the
  // channel goes.
  const auto waiting = MakeRequest(1, 1, "waiting");
  ASSERT_EQ(sender->SendCommand(waiting.get(), coder.get(), replies.get(), 1), S_OK);
  ComPtr<IIMChannel> channel;
  ASSERT_EQ(processor->DetachChannel(channel.Put()), S_OK);
  // The time-out is delivered inside DetachChannel, so it can be checked without running the event
  // loop.
  EXPECT_EQ(replies->timeOuts.size(), 1u);
  ComPtr<IIMChannel> none;
  // The channel is handed over once; after that the login processor has none to give and can send
  // nothing.
  EXPECT_EQ(processor->DetachChannel(none.Put()), E_FAIL);
  EXPECT_EQ(sender->SendCommand(waiting.get(), coder.get(), replies.get(), 1), E_FAIL);

  const auto service = core.service<ICSSender>();
  ASSERT_TRUE(service);
  // The core's sender service also offers the processor interface, which is needed to attach the
  // channel and set the session.
  const auto serviceProcessor = service.As<IIMCSProcessorForLogin>();
  ASSERT_TRUE(serviceProcessor);
  ASSERT_EQ(serviceProcessor->AttachChannel(channel.get()), S_OK);
  // The test sets Uin and key again here, because they were given to the login processor and not
  // to this one.
  setSession(serviceProcessor.get());
  LONG type = 0;
  ASSERT_EQ(serviceProcessor->GetConnectType(&type), S_OK);
  // This processor had neither SetServer nor Start called on it, so the type must come from the
  // attached channel.
  EXPECT_EQ(type, connectTypeOf(GetParam()));

  const auto request = MakeRequest(2, 2, "through the service");
  ASSERT_EQ(service->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  // Waits on replies and not on answers(), which already counts the time-out of the detached
  // request.
  ASSERT_TRUE(runUntil([&] { return replies->replies.size() == 1; }));
  EXPECT_EQ(GetMem(replies->replies[0].reply.get(), u"bufBody"), "re:through the service");
  (void)serviceProcessor->ClearPending();
  (void)serviceProcessor->Stop();
}

// Servers number pushes differently: by their sender's own count (two senders' pushes share
// numbers), or afresh on every connection. So a push is a repeat only when the same sender's
// number came before over the same connection; the session processor gets a new connection at
// every sign-in.
TEST_P(ProcessorTest, APushRepeatsOnlyItsSendersNumberOnOneConnection) {
  const auto service = core.service<ICSSender>();
  ASSERT_TRUE(service);
  const auto serviceProcessor = service.As<IIMCSProcessorForLogin>();
  ASSERT_TRUE(serviceProcessor);
  (void)serviceProcessor->SetEventSink(events.get());
  // Moves the channel of a connected login processor to the session processor, as a sign-in does,
  // then sends one packet so that the server has a client to push to. It counts from the requests
  // seen so far, since the second sign-in adds to those of the first.
  const auto signIn = [&](ComPtr<IIMCSProcessorForLogin> login) {
    ComPtr<IIMChannel> channel;
    ASSERT_EQ(login->DetachChannel(channel.Put()), S_OK);
    ASSERT_EQ(serviceProcessor->AttachChannel(channel.get()), S_OK);
    setSession(serviceProcessor.get());
    const std::size_t seen = server.requests().size();
    ASSERT_EQ(service->SendCommand(MakeRequest(1, 1, "here").get(), coder.get(), nullptr, 0), S_OK);
    ASSERT_TRUE(serverGot(seen + 1));  // the server learns where the client is
  };
  // Sends a push with a chosen sender and number. It goes to the client of the latest request, and
  // so over the connection of the latest sign-in.
  const auto pushFrom = [&](DWORD sender, WORD seq, const QByteArray& body) {
    CsPacket::Header header;
    header.cmd = FakeCsServer::kPushCommand;
    header.subCmd = 9;
    header.seq = seq;
    header.fromUin = sender;
    header.toUin = kOwnUin;
    server.sendPacket(server.requests().back().client, header, body, true);
  };
  // Gathers the delivered bodies in order, so that one comparison shows a missing, extra or
  // misplaced push.
  const auto bodies = [&] {
    std::vector<QByteArray> out;
    for (const auto& push : events->pushes) out.push_back(GetMem(push.get(), u"bufBodyBuf"));
    return out;
  };

  signIn(processor);
  pushFrom(20002, 5, "alice's fifth message");
  // The same number 5 from another sender is no repeat, so this one must be delivered.
  pushFrom(20003, 5, "carol's fifth message");
  pushFrom(20002, 5, "alice's fifth message");  // a repeat
  pushFrom(20002, 6, "alice's sixth message");
  // Four pushes are sent and three delivered. The repeat goes out before number 6, so had it
  // passed it would show up in the list compared at the end.
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() >= 3; }));

  const auto login = newProcessor();
  ASSERT_EQ(login->Start(), S_OK);
  // The new processor reports to the same event sink as the first, so its connection is the second
  // entry.
  ASSERT_TRUE(runUntil([&] { return events->connects.size() == 2; }));
  signIn(login);
  // Sender and number match the first push exactly; the new connection alone makes it count as
  // new.
  pushFrom(20002, 5, "numbered afresh after the sign-in");
  ASSERT_TRUE(runUntil([&] { return events->pushes.size() >= 4; }));
  EXPECT_EQ(bodies(), (std::vector<QByteArray>{"alice's fifth message", "carol's fifth message",
                                               "alice's sixth message", "numbered afresh after the sign-in"}));
  (void)serviceProcessor->Stop();
}

// A reply sink whose first time-out lets go of the processor, as an owner that closes on a
// failed request does.
class ReleasingReplySink final : public ComObject<ReleasingReplySink, SingleThreadCount, ICSReplySink> {
 public:
  explicit ReleasingReplySink(std::function<void()> release) : m_release(std::move(release)) {}
  HRESULT OnReply(IBaseData*, IBaseData*) override { return S_OK; }
  HRESULT OnTimeOut(IBaseData*) override {
    ++timeOuts;
    // The function is taken out of the member before it is called, so it runs at most once: a
    // second time-out, even one that arrives while it is running, finds it empty and is just
    // counted.
    if (auto release = std::exchange(m_release, nullptr)) release();
    return S_OK;
  }
  int timeOuts = 0;

 private:
  // Private, so the sink cannot live on the stack or be deleted from outside; its life follows its
  // reference count.
  ~ReleasingReplySink() = default;
  std::function<void()> m_release;
};

TEST_P(ProcessorTest, DetachEndsEveryOrphanEvenWhenATimeOutReleasesTheProcessor) {
  // The hook resets both fixture pointers, since each holds a reference to the same object and one
  // left over would keep it alive.
  const auto sink = ReleasingReplySink::Make([this] {
    sender.reset();
    processor.reset();
  });
  for (WORD seq : {1, 2}) {
    const auto request = MakeRequest(seq, seq, "waiting");
    ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), sink.get(), 1), S_OK);
  }
  // The fixture pointer is emptied while the call below is still running, so the processor has to
  // keep itself alive until DetachChannel has returned.
  IIMCSProcessorForLogin* const detaching = processor.get();
  ComPtr<IIMChannel> channel;
  ASSERT_EQ(detaching->DetachChannel(channel.Put()), S_OK);
  // The first time-out releases the processor, yet the second request must still get its own.
  EXPECT_EQ(sink->timeOuts, 2);
  EXPECT_FALSE(processor);
}

INSTANTIATE_TEST_SUITE_P(Transports, ProcessorTest,
                         ::testing::Values(FakeCsServer::Transport::Udp, FakeCsServer::Transport::Tcp),
                         [](const auto& info) {
                           // Ends the test names in Udp or Tcp instead of an index, so a failure
                           // shows its transport.
                           return info.param == FakeCsServer::Transport::Udp ? std::string("Udp") : std::string("Tcp");
                         });

// A fixture of its own, so that its test can be run over TCP alone: UDP has no connection that the
// server could drop. The tests of ProcessorTest are not run again through it.
class TcpProcessorTest : public ProcessorTest {};

TEST_P(TcpProcessorTest, LostConnectionTimesOutWaitingRequestsAndTellsTheSink) {
  const auto request = MakeRequest(1, 1, "waiting");
  ASSERT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), S_OK);
  // The request must have arrived before the connection is dropped, so that it is lost while
  // waiting for its answer.
  ASSERT_TRUE(serverGot(1));
  server.dropConnections();
  ASSERT_TRUE(runUntil([&] { return !events->closes.empty(); }));
  EXPECT_EQ(events->closes, std::vector<LONG>{0});
  // By the time the close has been reported, the waiting request has had its time-out, and the
  // processor refuses new ones.
  EXPECT_EQ(replies->timeOuts.size(), 1u);
  EXPECT_EQ(sender->SendCommand(request.get(), coder.get(), replies.get(), 1), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(Tcp, TcpProcessorTest, ::testing::Values(FakeCsServer::Transport::Tcp));

TEST(ConnectionManager, ChannelKinds) {
  NetCore core;
  ASSERT_TRUE(core.ready());
  const auto manager = core.service<IIMConnectionMgr>();
  ASSERT_TRUE(manager);
  ComPtr<IIMChannel> channel;
  // 2 is neither of the two kinds used below and gives E_NOTIMPL, unlike a missing out pointer,
  // which is an invalid argument.
  EXPECT_EQ(manager->CreateChannel(2, channel.Put()), E_NOTIMPL);
  EXPECT_EQ(manager->CreateChannel(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(manager->CreateCSProcessor(nullptr), E_INVALIDARG);
  for (LONG kind : {kChannelUdp, kChannelTcp}) {
    ASSERT_EQ(manager->CreateChannel(kind, channel.Put()), S_OK);
    // Both start with values that the call must overwrite, -1 here and 1 for the port, so a
    // channel that leaves them alone fails the checks.
    LONG reported = -1;
    BStr address;
    WORD port = 1;
    ASSERT_EQ(channel->GetChannelInfo(&reported, address.Put(), &port), S_OK);
    EXPECT_EQ(reported, kind);
    // The channel has not been connected to a server yet, so its port is 0.
    EXPECT_EQ(port, 0);
    EXPECT_EQ(channel->GetChannelInfo(nullptr, address.Put(), &port), E_INVALIDARG);
  }
}

}  // namespace
