// Whole transfers over a TCP channel against the scripted receiver, resuming, pausing from
// either end, refused sends, channel switches and the ends a connection can bring.
#include "sender_fixture.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;

namespace sender_test {
namespace {

// A sender, its connection, receiver and call-back of their own, for each case of a table.
struct OwnSender {
  ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
  // Built on the channel, so it has to stay declared after it: members are initialised in the
  // order of declaration.
  ScriptedReceiver receiver{*channel};
  ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
  ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());

  [[nodiscard]] bool Send(const QString& path) const {
    DWORD reason = 0xFF;
    // The connection and the call-back are in place before SendFile, and the first step that fails
    // stops the rest.
    return fileSender->SetLongConnection(channel.get()) == S_OK && fileSender->Advise(watcher.get()) == S_OK &&
           fileSender->SendFile(BStr(path).get(), &reason) == S_OK;
  }
};

TEST_F(SenderTest, TcpSendsEveryByteInOrder) {
  // The sizes lie around the chunk size of 10000: no whole chunk, exactly one, and one with a
  // single byte left over. The last, 1048576, makes 104 chunks and a tail of 8576.
  for (const qsizetype size : {qsizetype(1), qsizetype(9999), qsizetype(10000), qsizetype(10001), qsizetype(1) << 20}) {
    SCOPED_TRACE(size);
    OwnSender own;
    const ComPtr<FakeLongConnection>& channel = own.channel;
    ScriptedReceiver& receiver = own.receiver;
    const ComPtr<RecordingFileSink>& watcher = own.watcher;
    const QString path = MakeFile(u"f%1.bin"_s.arg(size), size);
    ASSERT_TRUE(own.Send(path));
    receiver.Process();
    // One ready event lets the sender go one step further; the bound ends the loop if a transfer
    // gets stuck.
    for (int i = 0; i < 1000 && watcher->results.empty(); ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    ASSERT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    EXPECT_EQ(watcher->starts, 1);
    // A tail is expected even for 10000 bytes, where the chunk already holds the whole file and
    // nothing is left over.
    EXPECT_TRUE(receiver.tailCame);
    EXPECT_EQ(receiver.file, Contents(path));
    const DWORD chunks = DWORD(size / kLargeChunkSize);
    ASSERT_EQ(receiver.chunks.size(), chunks);
    // Index and position agree, so no chunk was skipped, repeated or sent out of turn.
    for (DWORD i = 0; i < chunks; ++i) EXPECT_EQ(receiver.chunks[i], i);
    ASSERT_FALSE(watcher->progress.empty());
    EXPECT_EQ(watcher->progress.back().transferred, DWORD(size));
    EXPECT_EQ(watcher->progress.back().fileSize, DWORD(size));
  }
}

// Acknowledgements come as 21 bytes (ours) or 17 (without the reserved bytes): both carry
// the transfer to its end.
TEST_F(SenderTest, TcpTakesAcknowledgementsWithAndWithoutTheReservedBytes) {
  for (const bool shortAcks : {false, true}) {
    SCOPED_TRACE(shortAcks);
    const ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
    ScriptedReceiver receiver(*channel);
    // Set before the receiver first processes anything, so the whole transfer runs with one form
    // of acknowledgement.
    receiver.shortAcks = shortAcks;
    const ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
    const ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());
    ASSERT_EQ(fileSender->SetLongConnection(channel.get()), S_OK);
    ASSERT_EQ(fileSender->Advise(watcher.get()), S_OK);
    const QString path = MakeFile(u"acks%1.bin"_s.arg(int(shortAcks)), 55555);
    DWORD reason = 0xFF;
    ASSERT_EQ(fileSender->SendFile(BStr(path).get(), &reason), S_OK);
    receiver.Process();
    for (int i = 0; i < 100 && watcher->results.empty(); ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    ASSERT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    EXPECT_EQ(receiver.file, Contents(path));
    // Every chunk's acknowledgement counted before the tail's answer came.
    ASSERT_GE(watcher->progress.size(), 2u);
    // 55555 bytes are five chunks and a tail of 5555, so the report before the last one stands at
    // 50000.
    EXPECT_EQ(watcher->progress[watcher->progress.size() - 2].transferred, 50000u);
  }
}

TEST_F(SenderTest, TcpResumesFromTheReceiversChunks) {
  Bind(ChannelPath::kTcp);
  const QString path = MakeFile(u"resume.bin"_s, 55555);
  // The receiver answers the offer as if it already had chunks 0 to 2, that is 30000 bytes.
  peer.startIndex = 3;
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  RunTcp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  ASSERT_FALSE(sink->progress.empty());
  EXPECT_EQ(sink->progress.front().transferred, 30000u);
  // The start base marks the bytes of an earlier transfer, so that they can be told apart from
  // those sent now.
  EXPECT_EQ(sink->progress.front().startBase, 30000u);
  EXPECT_EQ(peer.chunks, (std::vector<DWORD>{3, 4}));
  // The first 30000 bytes were not sent in this transfer, so the comparison starts behind them.
  EXPECT_EQ(peer.file.mid(30000), Contents(path).mid(30000));
}

TEST_F(SenderTest, FirstProgressWithinASecondReportsTheAmountAsSpeed) {
  // Time stands still under this clock until the test advances it, which makes the speeds below
  // exact.
  testing_support::ScopedManualClock clock;
  Bind(ChannelPath::kTcp);
  ASSERT_EQ(Send(MakeFile(u"speed.bin"_s, 35000)), FileSendReason::kSuccess);
  peer.Process();
  connection->Notify(LongCnnEvent::kSendReady);
  peer.Process();
  // One report for the start base and one for each of the two acknowledged chunks.
  ASSERT_EQ(sink->progress.size(), 3u);
  EXPECT_EQ(sink->progress[0].speed, 0u);  // the start base
  EXPECT_EQ(sink->progress[1].transferred, 10000u);
  // No time has passed, so there is nothing to divide by and the amount itself is given as the
  // speed.
  EXPECT_EQ(sink->progress[1].speed, 10000u);
  clock->advance(2000);
  connection->Notify(LongCnnEvent::kSendReady);
  peer.Process();
  ASSERT_EQ(sink->progress.size(), 4u);
  EXPECT_EQ(sink->progress[3].transferred, 30000u);
  EXPECT_EQ(sink->progress[3].speed, 15000u);  // 30000 bytes in 2 s
  DWORD transferred = 0;
  ASSERT_EQ(sender->GetTransferredSize(&transferred), S_OK);
  EXPECT_EQ(transferred, 30000u);
}

TEST_F(SenderTest, TcpPausedByEitherEndSendsNothingUntilResumed) {
  for (const bool byPeer : {false, true}) {
    SCOPED_TRACE(byPeer ? "peer" : "caller");
    const ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
    ScriptedReceiver receiver(*channel);
    const ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
    const ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());
    ASSERT_EQ(fileSender->SetLongConnection(channel.get()), S_OK);
    ASSERT_EQ(fileSender->Advise(watcher.get()), S_OK);
    const QString path = MakeFile(u"pause.bin"_s, 45000);
    DWORD reason = 0;
    ASSERT_EQ(fileSender->SendFile(BStr(path).get(), &reason), S_OK);
    receiver.Process();  // the offer is answered and chunk 0 goes out
    ASSERT_EQ(receiver.chunks, std::vector<DWORD>{0});

    if (byPeer)
      receiver.SendControl(kControlPause, 1);
    else
      ASSERT_EQ(fileSender->Pause(), S_OK);
    // Ready events normally draw the next chunk; three of them in a row must draw nothing during a
    // pause.
    for (int i = 0; i < 3; ++i) channel->Notify(LongCnnEvent::kSendReady);
    receiver.Process();
    EXPECT_EQ(receiver.chunks, std::vector<DWORD>{0});
    // The call-back tells the caller about a pause by the peer, not about one the caller asked
    // for.
    EXPECT_EQ(watcher->paused, byPeer ? 1 : 0);
    // A pause by the caller is passed on to the peer, while one that came from the peer is not
    // sent back.
    EXPECT_EQ(receiver.controls, byPeer ? std::vector<BYTE>{} : std::vector<BYTE>{kControlPause});

    if (byPeer)
      receiver.SendControl(kControlResume, 2);
    else
      ASSERT_EQ(fileSender->Resume(), S_OK);
    receiver.Process();
    // No ready event has come since the resume, so resuming itself must send chunk 1. Waiting for
    // an event could stall the transfer.
    EXPECT_EQ(receiver.chunks, (std::vector<DWORD>{0, 1}));  // the next chunk at once
    EXPECT_EQ(watcher->resumed, byPeer ? 1 : 0);
    for (int i = 0; i < 20 && watcher->results.empty(); ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    ASSERT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    EXPECT_EQ(receiver.file, Contents(path));
  }
}

TEST_F(SenderTest, PeersStopEndsTheSendingUntilTheConnectionEnds) {
  Bind(ChannelPath::kTcp);
  ASSERT_EQ(Send(MakeFile(u"stop.bin"_s, 45000)), FileSendReason::kSuccess);
  peer.Process();
  peer.SendControl(kControlStop, 1);
  peer.SendControl(kControlResume, 2);  // a stopped transfer does not resume
  RunTcp(5);
  // Chunk 0 went out with the answer to the offer, before the stop; the ready events after it
  // bring no more.
  EXPECT_EQ(peer.chunks, std::vector<DWORD>{0});
  EXPECT_EQ(sink->resumed, 0);
  // The stop alone is not reported as a result. The caller gets one when the connection ends.
  EXPECT_TRUE(sink->results.empty());
  connection->Notify(LongCnnEvent::kBroken);
  EXPECT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSenderBroken});
}

TEST_F(SenderTest, RefusedChunkGoesOutWholeAtTheNextReadyEvent) {
  Bind(ChannelPath::kTcp);
  const QString path = MakeFile(u"refused.bin"_s, 42000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  peer.Process();
  // From here the fake connection refuses what is sent, until the result is set back to S_OK.
  connection->sendResult = E_PENDING;
  connection->Notify(LongCnnEvent::kSendReady);
  // A second refusal in a row: the sender must keep chunk 1 as the next one and not move on after
  // a failed attempt.
  connection->Notify(LongCnnEvent::kSendReady);
  connection->sendResult = S_OK;
  RunTcp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  // Chunk 1 appears once and in its place, so the refused attempts neither lost nor doubled it.
  EXPECT_EQ(peer.chunks, (std::vector<DWORD>{0, 1, 2, 3}));
  EXPECT_EQ(peer.file, Contents(path));
}

// The tail the connection did not take goes out at the next ready event, whether it follows
// the last chunk or, for a file of less than a chunk, the offer's answer; a late second
// answer to the offer changes nothing.
TEST_F(SenderTest, RefusedTailGoesOutAtTheNextReadyEvent) {
  for (const qsizetype size : {qsizetype(4000), qsizetype(42000)}) {
    SCOPED_TRACE(size);
    OwnSender own;
    const ComPtr<FakeLongConnection>& channel = own.channel;
    ScriptedReceiver& receiver = own.receiver;
    const ComPtr<RecordingFileSink>& watcher = own.watcher;
    const QString path = MakeFile(u"tail%1.bin"_s.arg(size), size);
    ASSERT_TRUE(own.Send(path));
    // 4000 bytes give no whole chunk and 42000 give four, with a tail of 2000.
    const auto chunks = std::size_t(size / kLargeChunkSize);
    // Without chunks the tail follows the answer to the offer directly, so the refusal must be set
    // before the receiver answers.
    channel->sendResult = chunks == 0 ? E_PENDING : S_OK;
    receiver.Process();
    // Stops as soon as the last chunk has arrived. One more ready event here would send the tail
    // before it can be refused.
    for (int i = 0; i < 100 && receiver.chunks.size() < chunks; ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    ASSERT_EQ(receiver.chunks.size(), chunks);
    channel->sendResult = E_PENDING;
    // Triggers the attempt at the tail that is refused; for the small file it is already the
    // second.
    channel->Notify(LongCnnEvent::kSendReady);
    channel->sendResult = S_OK;
    EXPECT_FALSE(receiver.tailCame);
    // The receiver answers a repeated offer again: that answer starts nothing anew.
    channel->Deliver(EncodeOfferReply(receiver.cookie, {kLargeChunkSize, 0}), CMD_LT_RAW_MSG);
    for (int i = 0; i < 10 && watcher->results.empty(); ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    ASSERT_EQ(watcher->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    // The repeated answer to the offer must not be reported as another start.
    EXPECT_EQ(watcher->starts, 1);
    EXPECT_EQ(receiver.file, Contents(path));
  }
}

TEST_F(SenderTest, SwitchedChannelOffersAgainAndGoesOnWhereTheReceiverIs) {
  Bind(ChannelPath::kTcp);
  const QString path = MakeFile(u"switch.bin"_s, 64000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  peer.Process();
  connection->Notify(LongCnnEvent::kSendReady);
  peer.Process();
  ASSERT_EQ(peer.chunks, (std::vector<DWORD>{0, 1}));
  // Kept to show that the second offer belongs to the same transfer and is not a new one.
  const DWORD cookie = peer.cookie;

  connection->Notify(LongCnnEvent::kSwitched);
  RunTcp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(peer.offers, 2);
  EXPECT_EQ(peer.cookie, cookie);
  // Chunks 0 and 1 had arrived before the switch and are not sent again; sending goes on at 2.
  EXPECT_EQ(peer.chunks, (std::vector<DWORD>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(peer.file, Contents(path));
}

TEST_F(SenderTest, ReadFailureEndsWithFileError) {
  Bind(ChannelPath::kTcp);
  const QString path = MakeFile(u"shrinks.bin"_s, 300000);
  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  // Ten chunks remain readable, so the transfer starts normally and fails when the sender gets
  // past the new end of the file.
  ASSERT_TRUE(QFile::resize(path, 100000));  // cut short after the offer
  RunTcp();
  EXPECT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kFileError});
}

// The peer's PT_RE_OVER is what tells that the whole file arrived: an end of the connection
// before it leaves a transfer to resume, after it changes nothing.
TEST_F(SenderTest, ConnectionEndsTheTransferAsResumableUnlessTheTailWasConfirmed) {
  enum class End { kBroken, kClosedOther, kClosedChannelLost, kClosedConnectorsFailed };
  struct Case {
    End end;
    bool tailConfirmed;
    bool allSent;
    std::vector<DWORD> results;
  };
  // After failed connectors no result is reported at all, hence the empty list. In the confirmed
  // cases success has been reported before the end comes, and the end must not add a second
  // result.
  const Case cases[] = {
      {End::kBroken, false, true, {FileTransferResult::kSenderBroken}},
      {End::kClosedOther, false, true, {FileTransferResult::kSenderClosed}},
      {End::kClosedChannelLost, false, true, {FileTransferResult::kSenderBroken}},
      {End::kClosedConnectorsFailed, false, true, {}},
      {End::kBroken, false, false, {FileTransferResult::kSenderBroken}},
      {End::kClosedOther, false, false, {FileTransferResult::kSenderClosed}},
      {End::kBroken, true, true, {FileTransferResult::kSuccess}},
      {End::kClosedOther, true, true, {FileTransferResult::kSuccess}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.end) << " confirmed " << c.tailConfirmed << " all " << c.allSent);
    const ComPtr<FakeLongConnection> channel = FakeLongConnection::Make();
    ScriptedReceiver receiver(*channel);
    // Without this answer the sender has sent everything but cannot know that it arrived.
    receiver.answerTail = c.tailConfirmed;
    const ComPtr<RecordingFileSink> watcher = RecordingFileSink::Make();
    const ComPtr<CFileSender> fileSender = CFileSender::Make(ServiceSource());
    ASSERT_EQ(fileSender->SetLongConnection(channel.get()), S_OK);
    ASSERT_EQ(fileSender->Advise(watcher.get()), S_OK);
    DWORD reason = 0;
    ASSERT_EQ(fileSender->SendFile(BStr(MakeFile(u"end.bin"_s, 25000)).get(), &reason), S_OK);
    receiver.Process();
    // Chunk 0 follows the answer to the offer. One ready event then brings chunk 1 and leaves the
    // tail unsent, while three are enough for the tail as well.
    for (int i = 0; i < (c.allSent ? 3 : 1); ++i) {
      channel->Notify(LongCnnEvent::kSendReady);
      receiver.Process();
    }
    EXPECT_EQ(receiver.tailCame, c.allSent);
    switch (c.end) {
      case End::kBroken:
        channel->Notify(LongCnnEvent::kBroken);
        break;
      case End::kClosedOther:
        channel->CloseWith(LongCnnCloseReason::kOther);
        break;
      case End::kClosedChannelLost:
        channel->CloseWith(LongCnnCloseReason::kChannelLost);
        break;
      case End::kClosedConnectorsFailed:
        channel->CloseWith(LongCnnCloseReason::kConnectorsFailed);
        break;
    }
    // Compares the whole list, so a missing result and a second one both fail.
    EXPECT_EQ(watcher->results, c.results);
  }
}

TEST_F(SenderTest, CallerMayReleaseTheSenderWhenItCompletes) {
  Bind(ChannelPath::kTcp);
  ASSERT_EQ(Send(MakeFile(u"release.bin"_s, 100)), FileSendReason::kSuccess);
  // Drops the fixture's reference while the sender is still inside its own call to the sink, so
  // the sender must not depend on the caller's reference until that call has returned.
  sink->onComplete = [this] { sender = nullptr; };
  RunTcp();
  EXPECT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_FALSE(sender);
}

}  // namespace
}  // namespace sender_test
