// The channel base's common paths on a fake transport: acknowledgements and replies, what
// reaches the user, Send, the hand-over of pending packets, the session configuration and
// the realtime routing across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include <QCoreApplication>

#include "fake_transport_channel.h"
#include "recording_channel_sinks.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;

namespace {

constexpr GUID kAppGuid = "{11223344-5566-7788-99AA-BBCCDDEEFF00}"_guid;

// Gives a complete configuration for the active side. The command for realtime receive is written
// only along with its flag, so by default both fields are absent.
ComPtr<IBaseData> SessionConfig(DWORD sessionId, bool realtimeRecv = false, WORD realtimeCmd = 0) {
  ComPtr<IBaseData> config;
  EXPECT_TRUE(BaseData::CreateData(config.Put()));
  (void)config->SetDword(u"dwSessionId_LONGCNN_SES_CFG", sessionId);
  (void)config->SetDword(u"dwTargetUin_LONGCNN_SES_CFG", FakeTransportChannel::kPeerUin);
  (void)config->SetBool(u"bActive_LONGCNN_SES_CFG", TRUE);
  (void)config->SetWord(u"wTargetLongCnnVer_LONGCNN_SES_CFG", 201);
  CBuffer guid(&kAppGuid, sizeof kAppGuid);
  (void)config->SetMem(u"buf16AppGuid_LONGCNN_APP_CFG", guid.GetBuffer());
  if (realtimeRecv) {
    (void)config->SetBool(u"bRealtimeRecv_LONGCNN_APP_CFG", TRUE);
    (void)config->SetWord(u"wRealtimeRecvCmd_LONGCNN_APP_CFG", realtimeCmd);
  }
  return config;
}

// The sequence number 4242 is there to be overridden, since the channel numbers its packets
// itself. Limit, interval and copies matter to tests of reliable sends.
ComPtr<IBaseData> SendSettings(WORD cmd, bool reliable, BYTE limit = 3, BYTE interval = 1, BYTE copies = 1) {
  ComPtr<IBaseData> settings;
  EXPECT_TRUE(BaseData::CreateData(settings.Put()));
  (void)settings->SetWord(u"wCmd_SendInfo", cmd);
  (void)settings->SetWord(u"wSeq_SendInfo", 4242);
  (void)settings->SetBool(u"bNeedReply_SendInfo", reliable);
  (void)settings->SetByte(u"cRetryLimit_SendInfo", limit);
  (void)settings->SetByte(u"cRetryInterval_SendInfo", interval);
  (void)settings->SetByte(u"cPacketNumPerTime_SendInfo", copies);
  return settings;
}

class ChannelReceiveTest : public ::testing::Test {
 protected:
  // Runs the whole exchange as the hiring side and returns a channel with nothing in its sent
  // list. A config passed in must hold the same session id as sessionId, because the ReHire is
  // built from the latter and one for another session is ignored. The user's calls are not
  // cleared, so tests that compare the whole list do that themselves.
  ComPtr<FakeTransportChannel> HiredChannel(LONG protocolType = 1, DWORD sessionId = 5,
                                            ComPtr<IBaseData> config = nullptr) {
    if (!config) config = SessionConfig(sessionId);
    auto channel = FakeTransportChannel::Create(protocolType);
    // A function that returns a value cannot use the ASSERT macros, so a failure here is recorded
    // and the set-up goes on.
    EXPECT_EQ(channel->Start(), S_OK);
    EXPECT_EQ(channel->SetSessionConfig(config.get()), S_OK);
    EXPECT_EQ(channel->Advise(user.get()), S_OK);
    EXPECT_EQ(channel->Hire(), S_OK);
    // Code 0 for acceptance, then the id with its highest byte first: session 5 gives 00 00 00 00
    // 05.
    const char reHire[] = {0, char(sessionId >> 24), char(sessionId >> 16), char(sessionId >> 8), char(sessionId)};
    channel->Receive(39, 4, 1, QByteArray(reHire, sizeof reHire));
    EXPECT_EQ(channel->State(), ChannelState::kHired);
    channel->sent.clear();
    return channel;
  }

  testing_support::ScopedManualClock clock{50000};
  ComPtr<RecordingUserSink> user = RecordingUserSink::Make();
};

TEST_F(ChannelReceiveTest, RequestsAreAcknowledgedAndAcknowledgementsSettleTheirRequest) {
  struct Case {
    WORD cmd;
    bool acknowledged;
  };
  // Whether a command is a request cannot be told from it being odd or even: 18 is acknowledged,
  // while 5, 17, 45 and 49 are not.
  const Case requests[] = {{1, true},  {3, true},  {15, true},  {18, true},  {33, true},  {35, true}, {43, true},
                           {2, false}, {5, false}, {17, false}, {36, false}, {45, false}, {49, false}};
  for (LONG protocol : {0, 1}) {
    for (const Case& c : requests) {
      SCOPED_TRACE(testing::Message() << "protocol " << protocol << " command " << c.cmd);
      auto channel = HiredChannel(protocol);
      channel->Receive(c.cmd, 6, 321, "x");
      // The answer is the command plus one with the same second number and sequence, so 18/6 is
      // answered by 19/6.
      const auto acks = channel->SentOf(WORD(c.cmd + 1), 6);
      ASSERT_EQ(acks.size(), c.acknowledged ? 1u : 0u);
      if (!c.acknowledged) continue;
      EXPECT_EQ(acks[0].info.wSeq, 321);
      EXPECT_TRUE(acks[0].info.bReply);
      // Only on protocol 0 does the acknowledgement itself ask for a reply.
      EXPECT_EQ(acks[0].info.bNeedReply, protocol == 0);
      EXPECT_EQ(acks[0].info.cPacketNumPerTime, 3);
      EXPECT_EQ(acks[0].payload, QByteArray(1, '\0'));
    }
  }

  auto channel = HiredChannel();
  ASSERT_EQ(channel->Send(SendSettings(15, true).get(), reinterpret_cast<const BYTE*>("abc"), 3), S_OK);
  const WORD seq = channel->sent.back().info.wSeq;
  // A pending packet is kept under its sequence and its own command, 15, although the
  // acknowledgement that removes it arrives as 16.
  ASSERT_TRUE(channel->Sender().IsPending(ReliableKey(seq, 15)));
  channel->Receive(16, 0, seq, QByteArray(1, '\0'));
  EXPECT_FALSE(channel->Sender().IsPending(ReliableKey(seq, 15)));
  // The user's own acknowledgements reach the user like any packet.
  EXPECT_TRUE(user->calls.last().startsWith(u"data 16/0"_s));
}

TEST_F(ChannelReceiveTest, TheLatencyRunsFromTheProbeToItsAcknowledgement) {
  auto channel = HiredChannel();
  channel->Receive(60, 0, 1, "payload");  // restarts the probe: a delayed hello
  // The hello is on record as soon as it is queued, before its first try is due.
  const auto hellos = channel->SentOf(39, 1);
  ASSERT_FALSE(hellos.empty());
  clock->advance(2000);  // the delayed hello's first try
  clock->advance(150);
  channel->Receive(40, 1, hellos.back().info.wSeq, QByteArray(1, '\0'));
  ComPtr<IBaseData> quality;
  ASSERT_EQ(channel->GetQualityInfo(quality.Put()), S_OK);
  // The count starts when the hello is queued, not at its first try: 2000 of delay plus 150 until
  // the answer make 2150.
  EXPECT_EQ(BaseData::ReadDword(quality.get(), u"dwLatency"), 2150u);
}

TEST_F(ChannelReceiveTest, PayloadReachesTheUserAndChannelControlDoesNot) {
  auto channel = HiredChannel();
  // Drops what the set-up reported, so that the comparison below covers these three packets only.
  user->calls.clear();
  channel->Receive(60, 2, 77, "hi");
  channel->Receive(41, 17, 78);
  channel->Receive(42, 0, 79, "zz");
  // Just the first packet arrives, its payload shown in hex: "hi" is 68 69. Those with commands 41
  // and 42 stay inside the channel.
  EXPECT_EQ(user->calls, QStringList{u"data 60/2 seq 77 from 20002 6869"_s});
}

// The state is checked first: idle, hiring and closed channels refuse a description that a hired
// one would take. On a hired channel a missing description, a reliable packet with a limit of 0,
// and a reliable packet of command 5, which is not acknowledged, are refused before anything is
// sent.
TEST_F(ChannelReceiveTest, SendNeedsAHiredChannelAndASoundDescription) {
  auto channel = FakeTransportChannel::Create();
  ASSERT_EQ(channel->Start(), S_OK);
  EXPECT_EQ(channel->Send(SendSettings(60, false).get(), nullptr, 0), E_ACCESSDENIED);
  ASSERT_EQ(channel->Hire(), S_OK);
  EXPECT_EQ(channel->Send(SendSettings(60, false).get(), nullptr, 0), E_ACCESSDENIED);
  channel->SetState(ChannelState::kClosed);
  EXPECT_EQ(channel->Send(SendSettings(60, false).get(), nullptr, 0), E_ACCESSDENIED);

  channel = HiredChannel();
  EXPECT_EQ(channel->Send(nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(channel->Send(SendSettings(15, true, 0).get(), nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(channel->Send(SendSettings(5, true).get(), nullptr, 0), E_INVALIDARG);
  EXPECT_TRUE(channel->sent.empty());
  EXPECT_EQ(channel->Send(SendSettings(5, false).get(), reinterpret_cast<const BYTE*>("a"), 1), S_OK);
  ASSERT_EQ(channel->sent.size(), 1u);
  // The channel numbers its packets, whatever the user said.
  const WORD first = channel->sent[0].info.wSeq;
  EXPECT_EQ(channel->Send(SendSettings(5, false).get(), reinterpret_cast<const BYTE*>("b"), 1), S_OK);
  // The sum is an int, so the cast is needed for the case where the sequence runs from 65535 to 0.
  EXPECT_EQ(channel->sent[1].info.wSeq, WORD(first + 1));
  // A refusal by the transport shows as E_PENDING, apart from the errors for a bad state or
  // description.
  channel->refuse = true;
  EXPECT_EQ(channel->Send(SendSettings(5, false).get(), reinterpret_cast<const BYTE*>("c"), 1), E_PENDING);
}

// The target is started but not hired, yet it takes over the session id and sends the packets at
// once, with their retry limit and number of copies. Of the three pending packets, the one without
// payload is left out.
TEST_F(ChannelReceiveTest, TakeOverResendsTheSourcesPendingPacketsOnce) {
  auto source = HiredChannel(1, 9);
  ASSERT_EQ(source->Send(SendSettings(15, true, 6, 2, 2).get(), reinterpret_cast<const BYTE*>("one"), 3), S_OK);
  ASSERT_EQ(source->Send(SendSettings(43, true).get(), reinterpret_cast<const BYTE*>("two"), 3), S_OK);
  ASSERT_EQ(source->Send(SendSettings(47, true).get(), nullptr, 0), S_OK);  // nothing to hand over

  auto target = FakeTransportChannel::Create();
  ASSERT_EQ(target->Start(), S_OK);
  ASSERT_EQ(target->TakeOver(source.get()), S_OK);
  EXPECT_EQ(target->SessionId(), 9u);
  // The source keeps its packets by sequence, which starts anywhere: compare them by command.
  ASSERT_EQ(target->sent.size(), 2u);
  auto sent = target->sent;
  std::sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) { return a.info.wCmd < b.info.wCmd; });
  EXPECT_EQ(sent[0].info.wCmd, 15);
  EXPECT_EQ(sent[0].payload, "one");
  EXPECT_EQ(sent[0].info.cRetryLimit, 6);
  EXPECT_EQ(sent[0].info.cPacketNumPerTime, 2);
  EXPECT_TRUE(sent[0].info.bNeedReply);
  EXPECT_EQ(sent[1].info.wCmd, 43);
  EXPECT_EQ(sent[1].payload, "two");

  ComPtr<IBaseArray> again;
  ASSERT_TRUE(BaseData::CreateArray(again.Put()));
  ASSERT_EQ(source->GetPendingPackets(again.get()), S_OK);
  // Starts at 1 so that a GetCount that writes nothing would not pass for an empty list.
  UINT count = 1;
  ASSERT_EQ(again->GetCount(&count), S_OK);
  // The hand-over emptied the source's list, so a second one could not send the same packets
  // again.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(target->TakeOver(nullptr), E_INVALIDARG);
}

// There is no report before a configuration, and asking with another session's id is refused.
// Setting the same session again keeps the object; a new session id replaces it.
TEST_F(ChannelReceiveTest, TheReportObjectBelongsToOneSession) {
  auto channel = FakeTransportChannel::Create();
  ComPtr<IBaseData> report;
  EXPECT_EQ(channel->GetReportData(0, report.Put()), E_FAIL);
  ASSERT_EQ(channel->SetSessionConfig(SessionConfig(5).get()), S_OK);
  EXPECT_EQ(channel->GetReportData(6, report.Put()), E_INVALIDARG);
  ASSERT_EQ(channel->GetReportData(5, report.Put()), S_OK);
  ComPtr<IBaseData> same;
  ASSERT_EQ(channel->SetSessionConfig(SessionConfig(5).get()), S_OK);
  ASSERT_EQ(channel->GetReportData(5, same.Put()), S_OK);
  EXPECT_EQ(same.get(), report.get());
  ComPtr<IBaseData> next;
  ASSERT_EQ(channel->SetSessionConfig(SessionConfig(8).get()), S_OK);
  ASSERT_EQ(channel->GetReportData(8, next.Put()), S_OK);
  // The old report is still held here, so a new object cannot have landed at its address and the
  // pointers can be compared.
  EXPECT_NE(next.get(), report.get());
}

// The session id is taken over before the missing version is noticed, so it stays readable after
// the refusal. The report object is not made in that case.
TEST_F(ChannelReceiveTest, AnIncompleteSessionConfigIsRefusedKeepingWhatWasRead) {
  auto channel = FakeTransportChannel::Create();
  ComPtr<IBaseData> config = SessionConfig(31);
  (void)config->Remove(u"wTargetLongCnnVer_LONGCNN_SES_CFG", 0);
  EXPECT_EQ(channel->SetSessionConfig(config.get()), E_INVALIDARG);
  EXPECT_EQ(channel->SessionId(), 31u);
  ComPtr<IBaseData> report;
  EXPECT_EQ(channel->GetReportData(31, report.Put()), E_FAIL);
}

// Only command 61, named in the configuration, is handled on the thread it arrives on. The frame
// of command 60 is posted and waits for the main thread's event loop, and the one of 10240 bytes
// is dropped.
TEST_F(ChannelReceiveTest, RealtimeFramesStayOnTheirThreadAndTheRestReachesTheMainThread) {
  auto channel = HiredChannel(1, 5, SessionConfig(5, true, 61));
  ASSERT_EQ(channel->SetRealtimeRecv(TRUE), S_OK);
  user->calls.clear();
  DWORD transportThread = 0;
  std::thread transport([&] {
    transportThread = GetCurrentThreadId();
    channel->Arrive(61, 0, 1, "rt");
    channel->Arrive(60, 0, 2, "later");
    channel->Arrive(60, 0, 3, QByteArray(10240, 'x'));  // too long to post with its header
  });
  transport.join();
  // The join makes it sound to read the list here. The loop has not run yet, so the posted frame
  // is still missing.
  ASSERT_EQ(user->calls, QStringList{u"data 61/0 seq 1 from 20002 7274"_s});
  EXPECT_EQ(user->dataThread, transportThread);
  EXPECT_TRUE(testing_support::runUntil([&] { return user->calls.size() == 2; }));
  EXPECT_TRUE(user->calls[1].startsWith(u"data 60/0 seq 2"_s));
  EXPECT_EQ(user->dataThread, GetCurrentThreadId());

  // Without realtime receive every frame is processed where it arrives.
  ASSERT_EQ(channel->SetRealtimeRecv(FALSE), S_OK);
  channel->Arrive(60, 0, 4, "now");
  // Three calls in all: the two from before and this one, which needed no event loop. The overlong
  // frame would have made a fourth.
  EXPECT_EQ(user->calls.size(), 3);
}

// A frame posted to the main thread keeps its channel until it is handled there, or until the
// main thread's queue drops it unrun, as when the program quits first: either way the channel
// is freed once its owner has let go.
TEST_F(ChannelReceiveTest, APostedFrameKeepsItsChannelOnlyUntilItIsHandledOrDropped) {
  for (const bool handled : {true, false}) {
    SCOPED_TRACE(handled ? "handled" : "dropped");
    auto channel = HiredChannel(1, 5, SessionConfig(5, true, 61));
    ASSERT_EQ(channel->SetRealtimeRecv(TRUE), S_OK);
    user->calls.clear();
    // The lambda captures the channel by reference and adds no count of its own, so after the join
    // only the posted frame can still hold the channel.
    std::thread transport([&] { channel->Arrive(60, 0, 2, "later"); });
    transport.join();
    (void)channel->Close();
    // A weak pointer to the channel's token shows when the channel is destroyed without keeping it
    // alive.
    const std::weak_ptr<int> alive = channel->lifeToken;
    channel = nullptr;
    EXPECT_FALSE(alive.expired()) << "the posted frame holds the channel";
    if (handled)
      EXPECT_TRUE(testing_support::runUntil([&] { return alive.expired(); }));
    else
      QCoreApplication::removePostedEvents(nullptr);
    // A null receiver above removes the posted events of all objects on this thread, which
    // destroys the frame without running it and lets the channel go.
    EXPECT_TRUE(alive.expired());
  }
}

}  // namespace
