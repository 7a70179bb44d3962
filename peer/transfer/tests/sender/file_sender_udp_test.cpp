// Transfers over a UDP channel on the hand-driven clock: the sliding window making good lost
// chunks, the chunk-size probe on a LAN, and the peer's controls in order.
#include "network/net_helper.h"
#include "sender_fixture.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_network_env.h"

using namespace Qt::StringLiterals;

namespace sender_test {
namespace {

using testing_stubs::FakeNetworkEnv;

// Each test sends a real file from a CFileSender to a scripted receiver over a fake connection,
// then compares what arrived with the source. Nothing moves by itself: advancing the clock fires
// the sender's timers, and Process lets the receiver read the queued packets and answer them. With
// roundTrips set, answers wait until the whole queue is read, so a transfer can be stopped
// halfway. The local address list is set through static calls and outlives a test, so the
// destructor empties it again.
class UdpSenderTest : public SenderTest {
 protected:
  UdpSenderTest() { UtilNetWorkHelper::SetLocalAddresses({u"127.0.0.9"_s}); }
  ~UdpSenderTest() override { UtilNetWorkHelper::SetLocalAddresses({}); }

  // A LAN whose Internet address is not this machine's.
  void BindInLan() {
    // This address is not in the local list set by the constructor, which is what makes the sender
    // probe before it offers the file.
    environment->wanIp = UtilNetWorkHelper::StringToIP(u"192.0.2.1"_s);
    Bind(ChannelPath::kUdp, kLanNet,
         [this](REFIID riid, void** out) { return environment->QueryInterface(riid, out); });
  }
  // Ticks of the window until the transfer ended or `limitMs` went by.
  void RunUdp(UINT limitMs = 600000) {
    peer.Process();
    for (UINT waited = 0; waited < limitMs && sink->results.empty(); waited += 50) {
      clock->advance(50);
      peer.Process();
    }
  }

  testing_support::ScopedManualClock clock;
  ComPtr<FakeNetworkEnv> environment = FakeNetworkEnv::Make();
};

TEST_F(UdpSenderTest, WindowMakesGoodLostChunks) {
  struct Case {
    // Chunks here are 1000 bytes: 9999 gives 9 chunks and a tail of 999 bytes, while 100000 gives
    // exactly 100 chunks and an empty tail.
    qsizetype size;
    // sentBefore counts earlier sendings of the same chunk, lost ones included. An empty function
    // loses nothing.
    std::function<bool(DWORD, int)> loses;
    bool repeatAcks = false;
    bool shortAcks = false;  // 17-byte acknowledgements, without the reserved bytes
  };
  const Case cases[] = {
      {9999, {}},
      {100000, {}},
      {100000, {}, true},
      {100000, {}, false, true},
      // Every seventh chunk lost once: early re-sends below later acknowledgements.
      {100000, [](DWORD index, int sentBefore) { return index % 7 == 3 && sentBefore == 0; }},
      // A burst lost twice, and the last chunk once: time-outs.
      {100000,
       [](DWORD index, int sentBefore) {
         // Chunks 40 to 49 arrive on their third sending. Chunk 99 has no later chunk whose
         // acknowledgement could reveal the gap, so only a time-out brings it back.
         return (index >= 40 && index < 50 && sentBefore < 2) || (index == 99 && sentBefore == 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Channel, receiver and sender are new for each case, because the receiver's send counts and
    // bitmap would otherwise carry over and change which chunks are lost.
    const ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
    channel->config->protocolType = ChannelPath::kUdp;
    channel->config->netType = kWanNet;
    ScriptedReceiver receiver(*channel);
    receiver.loses = c.loses;
    receiver.repeatAcks = c.repeatAcks;
    receiver.shortAcks = c.shortAcks;
    const ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
    const ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());
    ASSERT_EQ(fileSender->SetLongConnection(channel.get()), S_OK);
    ASSERT_EQ(fileSender->Advise(watcher.get()), S_OK);
    const QString path = MakeFile(u"udp.bin"_s, c.size);
    DWORD reason = 0;
    ASSERT_EQ(fileSender->SendFile(BStr(path).get(), &reason), S_OK);
    receiver.Process();
    // The cap of 20000 ticks, 1000 seconds of manual time, turns a stalled transfer into a failed
    // assertion below instead of an endless loop.
    for (int tick = 0; tick < 20000 && watcher->results.empty(); ++tick) {
      clock->advance(50);
      receiver.Process();
    }
    ASSERT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    EXPECT_EQ(receiver.offer->chunkSize, kSmallChunkSize);
    EXPECT_EQ(receiver.file, Contents(path));
    // The tail went reliably, once every chunk was acknowledged.
    ASSERT_FALSE(channel->sendInfos.empty());
    EXPECT_TRUE(channel->IsReliable(channel->sendInfos.size() - 1));
    // Each chunk counted once, however often it was acknowledged.
    EXPECT_EQ(watcher->progress.back().transferred, receiver.offer->chunkCount * kSmallChunkSize);
    for (const auto& step : watcher->progress) EXPECT_LE(step.transferred, DWORD(c.size));
  }
}

TEST_F(UdpSenderTest, LanProbeFallsBackToSmallChunksUntilAnswered) {
  BindInLan();
  peer.answerProbes = false;
  const QString path = MakeFile(u"lan.bin"_s, 25000);
  // The peer answers only when Process runs, so settings changed between Send and Process still
  // apply to packets already sent.
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  peer.Process();
  EXPECT_EQ(peer.probes, std::vector<DWORD>{kLargeChunkSize});
  clock->advance(2000);
  peer.Process();
  EXPECT_EQ(peer.probes, (std::vector<DWORD>{kLargeChunkSize, kSmallChunkSize}));
  EXPECT_FALSE(peer.offer);

  peer.answerProbes = true;
  peer.probeAnswerSize = 4000;  // no chunk size: ignored, the probing goes on
  clock->advance(2000);
  peer.Process();
  EXPECT_FALSE(peer.offer);
  // Zero makes the peer echo the probe's own size, so the small chunk size in the offer shows that
  // probing stayed at the small size after the first fallback.
  peer.probeAnswerSize = 0;
  clock->advance(2000);
  RunUdp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(peer.offer->chunkSize, kSmallChunkSize);
  EXPECT_EQ(peer.file, Contents(path));
}

TEST_F(UdpSenderTest, AnsweredLanProbeSendsLargeChunks) {
  BindInLan();
  const QString path = MakeFile(u"lan.bin"_s, 25000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  RunUdp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(peer.probes, std::vector<DWORD>{kLargeChunkSize});
  EXPECT_EQ(peer.offer->chunkSize, kLargeChunkSize);
  EXPECT_EQ(peer.file, Contents(path));
}

TEST_F(UdpSenderTest, LanThatIsTheMachinesOwnAddressSkipsTheProbe) {
  // Same address as the constructor's local one, so the offer goes out without a probe.
  environment->wanIp = UtilNetWorkHelper::StringToIP(u"127.0.0.9"_s);
  Bind(ChannelPath::kUdp, kLanNet, [this](REFIID riid, void** out) { return environment->QueryInterface(riid, out); });
  ASSERT_EQ(Send(MakeFile(u"own.bin"_s, 2500)), FileSendReason::kSuccess);
  // Leaving the offer unanswered holds the transfer at that point; only the offer matters here.
  peer.answerOffers = false;
  peer.Process();
  EXPECT_TRUE(peer.probes.empty());
  ASSERT_TRUE(peer.offer);
  EXPECT_EQ(peer.offer->chunkSize, kSmallChunkSize);
}

TEST_F(UdpSenderTest, PeerControlsApplyInSequenceOrder) {
  Bind(ChannelPath::kUdp);
  peer.roundTrips = true;
  const QString path = MakeFile(u"controls.bin"_s, 50000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  // The first round ends by delivering the offer's answer. The second reads the chunks this
  // released and acknowledges them, so the pause lands in mid-transfer.
  peer.Process();
  peer.Process();
  peer.SendControl(kControlPause, 3);
  EXPECT_EQ(sink->paused, 1);
  peer.Process();  // what was on the way still arrives
  const std::size_t arrived = peer.chunks.size();
  // Longer than the window's initial time-out of 3000 ms, so a window still running would have had
  // time to send again.
  clock->advance(5000);
  peer.Process();
  EXPECT_EQ(peer.chunks.size(), arrived);  // the window stopped

  peer.SendControl(kControlResume, 3);  // late: not after the pause
  EXPECT_EQ(sink->resumed, 0);
  // A control counts only if its sequence number is above the last one applied: 3 after 3 is
  // dropped, 4 is taken.
  peer.SendControl(kControlResume, 4);
  EXPECT_EQ(sink->resumed, 1);
  RunUdp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(peer.file, Contents(path));
}

TEST_F(UdpSenderTest, CallerPauseStopsTheWindowAndResumeStartsItAgain) {
  Bind(ChannelPath::kUdp);
  peer.roundTrips = true;
  const QString path = MakeFile(u"caller.bin"_s, 50000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  peer.Process();
  peer.Process();
  ASSERT_EQ(sender->Pause(), S_OK);
  // Reads the chunks sent before the pause as well as the pause packet itself, so the count taken
  // next is final.
  peer.Process();
  const std::size_t arrived = peer.chunks.size();
  ASSERT_GT(arrived, 0u);
  clock->advance(5000);
  peer.Process();
  EXPECT_EQ(peer.chunks.size(), arrived);
  EXPECT_EQ(peer.controls, std::vector<BYTE>{kControlPause});
  ASSERT_EQ(sender->Resume(), S_OK);
  RunUdp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(peer.controls, (std::vector<BYTE>{kControlPause, kControlResume}));
  EXPECT_EQ(peer.file, Contents(path));
}

TEST_F(UdpSenderTest, ResumedTransferWithEveryChunkPresentSendsTheTailAtOnce) {
  Bind(ChannelPath::kUdp);
  // 5500 bytes make 5 chunks and a 500-byte tail, so starting at index 5 leaves no chunk to send.
  // The contents are not compared, since the receiver only marks chunks 0 to 4 as present and
  // leaves zeros in their place.
  peer.startIndex = 5;
  ASSERT_EQ(Send(MakeFile(u"done.bin"_s, 5500)), FileSendReason::kSuccess);
  peer.Process();
  EXPECT_TRUE(peer.chunks.empty());
  EXPECT_TRUE(peer.tailCame);
  EXPECT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
}

// A file of less than a chunk whose tail the connection refused: the receiver's second
// answer to the offer starts nothing again.
TEST_F(UdpSenderTest, RepeatedOfferAnswerAfterARefusedTailStartsNothing) {
  Bind(ChannelPath::kUdp);
  ASSERT_EQ(Send(MakeFile(u"small.bin"_s, 500)), FileSendReason::kSuccess);
  // Set after Send so that the offer still gets through; the tail, sent in response to the offer's
  // answer, is what gets refused.
  connection->sendResult = E_PENDING;
  peer.Process();
  connection->sendResult = S_OK;
  ASSERT_EQ(sink->starts, 1);
  connection->Deliver(EncodeOfferReply(peer.cookie, {kSmallChunkSize, 0}), CMD_LT_RAW_MSG);
  EXPECT_EQ(sink->starts, 1);
}

// The caller lets go of the sender when it completes, while the window is inside its send.
TEST_F(UdpSenderTest, ConnectionBreakingInsideAWindowSendEndsTheTransferOnce) {
  for (const bool fromTimer : {false, true}) {
    SCOPED_TRACE(fromTimer ? "time-out" : "acknowledgement");
    const ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
    channel->config->protocolType = ChannelPath::kUdp;
    ScriptedReceiver receiver(*channel);
    receiver.roundTrips = true;
    // Lost chunk 0 goes out again from the window's timer.
    if (fromTimer) receiver.loses = [](DWORD index, int sentBefore) { return index == 0 && sentBefore == 0; };
    const ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
    // Not const, unlike in the window test above, because the completion call-back clears it.
    ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());
    ASSERT_EQ(fileSender->SetLongConnection(channel.get()), S_OK);
    ASSERT_EQ(fileSender->Advise(watcher.get()), S_OK);
    DWORD reason = 0;
    ASSERT_EQ(fileSender->SendFile(BStr(MakeFile(u"nested.bin"_s, 30000)).get(), &reason), S_OK);
    receiver.Process();  // the offer
    int sends = 0;
    channel->onSend = [&] {
      // Chunk 0 is already out when counting starts. In the acknowledgement case its answer
      // releases chunks 1 and 2, and the third send comes from a later acknowledgement. In the
      // time-out case the first send counted is chunk 0 going out again.
      if (++sends == (fromTimer ? 1 : 3)) channel->Notify(LongCnnEvent::kBroken);
    };
    watcher->onComplete = [&] { fileSender = nullptr; };
    // 200 ticks are 10 seconds, enough for the 3000 ms time-out that the timer case waits for.
    for (int tick = 0; tick < 200 && watcher->results.empty(); ++tick) {
      clock->advance(50);
      receiver.Process();
    }
    // Comparing the whole list also catches a second completion reported from within the same
    // nested call.
    EXPECT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSenderBroken});
  }
}

TEST_F(UdpSenderTest, ReadFailureFromTheWindowEndsWithFileError) {
  Bind(ChannelPath::kUdp);
  const QString path = MakeFile(u"cut.bin"_s, 300000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  // Cut after the sender accepted the full size: only bytes 0 to 999 remain, so chunk 1, starting
  // at 1000, can no longer be read.
  ASSERT_TRUE(QFile::resize(path, 1000));
  // RunUdp uses only the peer, the clock and the sink, so it can carry on once sender is null.
  sink->onComplete = [this] { sender = nullptr; };  // the caller lets go at once
  RunUdp();
  EXPECT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kFileError});
}

}  // namespace
}  // namespace sender_test
