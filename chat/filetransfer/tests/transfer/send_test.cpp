// Outgoing files on the scripted peer service: the request and its description, every
// handshake outcome, the 40-second connection time-out, a sender interrupted before the end,
// a connection that cannot be made, duplicates, the sixth transfer waiting for a free place,
// and the spacing of bursts.
#include "interfaces/long_connection_config.h"
#include "kernels/file_transfer_kernel.h"
#include "port/codepage.h"
#include "transfer_fixture.h"

namespace filetransfer_test {
namespace {

// A key that cannot be read gives an empty array, so a caller cannot tell an absent buffer from
// one of zero length. The bytes are copied into the result, which may therefore outlive the local
// CBuffer.
QByteArray bufferOf(IBaseData* data, const char16_t* key) {
  CBuffer buffer;
  if (!BaseData::GetMem(data, key, buffer)) return {};
  return QByteArray(reinterpret_cast<const char*>(buffer.GetData()), qsizetype(buffer.GetSize()));
}

// Uses EXPECT because gtest's fatal ASSERT macros need a function returning void. A failed
// creation is therefore recorded, but fill still runs.
ComPtr<IBaseData> dataWith(const std::function<void(IBaseData*)>& fill) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  fill(data.get());
  return data;
}

TEST_F(TransferTest, SendOffersTheFileOnANewFileTransferConnectionBeforeItsFirstReport) {
  nextFileSize = 4321;
  const auto cookie = send(u"/home/me/docs/report.pdf"_s);
  // The cookies are counted from 1 in a fresh manager. These two checks are fatal because the next
  // line indexes connections.
  ASSERT_EQ(cookie, 1u);
  ASSERT_EQ(connections.size(), 1u);
  FakeLongConnection& connection = *connections[0];
  EXPECT_EQ(connection.requests, 1);
  EXPECT_EQ(connection.config->app, kFileTransferAppId);
  EXPECT_EQ(connection.config->target, kPeer);
  EXPECT_EQ(connection.config->applyType, LongCnnApplyType::kFileTransfer);
  // With a single transfer under way, the connection may come up by itself. The sixth-transfer
  // test below covers the case where the flag is set.
  EXPECT_FALSE(connection.config->manualConnect);

  // The description is read back through the codec, so the test depends on the decoded name and
  // size and not on the byte layout. It must carry the bare file name, while the report further
  // down carries the full path.
  const auto description =
      talkpane::request_codec::DecodeDescription(bufferOf(connection.lastRequest.get(), u"buf04_LONGCNN_PROTOCOL_EXT"));
  ASSERT_TRUE(description);
  EXPECT_EQ(description->name, u"report.pdf"_s);
  EXPECT_EQ(description->size, 4321u);
  EXPECT_EQ(
      talkpane::request_codec::DecodeCheckList(bufferOf(connection.lastRequest.get(), u"buf03_LONGCNN_PROTOCOL_EXT")),
      senders[0]->hash);
  // This buffer is compared byte for byte: a space, 0x1F, the name, 0x1F, the size in decimal. The
  // literal is split before 4321 because a hex escape takes every hex digit that follows, and
  // would otherwise swallow the size.
  EXPECT_EQ(bufferOf(connection.lastRequest.get(), u"buf01_LONGCNN_PROTOCOL_EXT"), QByteArray(" \x1Freport.pdf\x1F"
                                                                                              "4321"));

  // A value of 1 marks the sending side, as the listener stores the send flag there.
  const auto reports = listener->of(Heard::Report);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].runState, TransferRunState::kRequest);
  EXPECT_EQ(reports[0].value, 1);
  EXPECT_EQ(reports[0].text, u"/home/me/docs/report.pdf"_s);
}

// The letter a takes one byte in GBK, so character count and byte count agree here: 255 gives a
// line, 256 gives an empty one with TooLong. Names with two-byte characters are not exercised.
TEST_F(TransferTest, NameLineIsLeftEmptyFromTheGbkLengthOf256) {
  for (const auto& [length, expectLine] : {std::pair{255, true}, std::pair{256, false}}) {
    SCOPED_TRACE(length);
    // Value-initialised, so the 255 case compares a defined value even if the encoder leaves the
    // error alone on success.
    talkpane::request_codec::NameLineError error{};
    const QByteArray line = talkpane::request_codec::EncodeNameLine(QString(length, u'a'), 1, &error);
    EXPECT_EQ(!line.isEmpty(), expectLine);
    EXPECT_EQ(error == talkpane::request_codec::NameLineError::TooLong, !expectLine);
  }
}

// One row per way the handshake of a send ends.
struct HandShakeCase {
  // Serves as the trace label and as part of the path, so the rows send different files.
  const char* name;
  DWORD event;
  // Runs twice per row, for the event and for its late repeat, so it must be repeatable and keep
  // no state.
  std::function<void(IBaseData*)> fill;
  int result;
  // No value means that OnComplete must carry no reason string, which is a different expectation
  // from an empty one.
  std::optional<QString> reason;
};

TEST_F(TransferTest, HandShakeOutcomesEndTheSendWithTheirResult) {
  // Two bytes per UTF-16 unit and no terminator: "no room" has 7 units and gives 14 bytes. The
  // reader has to take the length from the buffer.
  const auto reasonBytes = [](const QString& text) { return CBuffer(text.utf16(), DWORD(text.size() * 2)); };
  // The event alone does not decide the result; the data does too. A failed request with reply
  // code 0 is a time-out, with 7 a server refusal. A cancel of type 3 is a failed connection, type
  // 1 a cancel by the peer. The prompt holds %s and %n to show that the text arrives unchanged and
  // is not used as a format string.
  const HandShakeCase cases[] = {
      {"time-out",
       LongCnnHandShakeEvent::kRequestFailed,
       [](IBaseData* d) { (void)d->SetDword(u"dwHandShakeReplyCode", 0); },
       TransferResultCode::kRequestTimeOut,
       {}},
      {"server refusal", LongCnnHandShakeEvent::kRequestFailed,
       [](IBaseData* d) {
         (void)d->SetDword(u"dwHandShakeReplyCode", 7);
         (void)d->SetStr(u"strServerPrompt_HS", u"busy %s %n");
       },
       TransferResultCode::kServerRefused, u"busy %s %n"_s},
      {"refusal of one byte",
       LongCnnHandShakeEvent::kRefused,
       [](IBaseData* d) {
         // One byte is less than a UTF-16 unit, so the send must end as refused without any reason
         // text.
         CBuffer one("x", 1);
         (void)d->SetMem(u"bufRefuseSeason", one.GetBuffer());
       },
       TransferResultCode::kRefusedByPeer,
       {}},
      {"refusal with reason", LongCnnHandShakeEvent::kRefused,
       [&](IBaseData* d) {
         // The lambda holds reasonBytes by reference, so that helper has to be declared before the
         // table and outlive it.
         CBuffer reason = reasonBytes(u"no room"_s);
         (void)d->SetMem(u"bufRefuseSeason", reason.GetBuffer());
       },
       TransferResultCode::kRefusedByPeer, u"no room"_s},
      {"peer's connection time-out",
       LongCnnHandShakeEvent::kCancelledByPeer,
       [](IBaseData* d) { (void)d->SetWord(u"wCancelType", 3); },
       TransferResultCode::kConnectionFailed,
       {}},
      {"peer's cancel",
       LongCnnHandShakeEvent::kCancelledByPeer,
       [](IBaseData* d) { (void)d->SetWord(u"wCancelType", 1); },
       TransferResultCode::kCancelledByPeer,
       {}},
  };
  for (const HandShakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = u"/tmp/"_s + QString::fromLatin1(c.name) + u".txt"_s;
    const auto cookie = send(path);
    ASSERT_TRUE(cookie);
    // The newest connection belongs to this row because its request left at once; see the step of
    // now at the end of the loop.
    FakeLongConnection& connection = *connections.back();
    connection.HandShake(c.event, dataWith(c.fill).get());
    // The clock has not moved, so the end must be reported within the HandShake call itself.
    const auto done = completion(*cookie);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->value, c.result);
    EXPECT_EQ(done->text, path);
    EXPECT_EQ(done->hasReason, c.reason.has_value());
    if (c.reason) {
      EXPECT_EQ(done->reason, *c.reason);
    }
    EXPECT_TRUE(connection.closed);
    // Letting go of the sink is what keeps later events of this connection from reaching the ended
    // send.
    EXPECT_FALSE(connection.sink);
    // A late event does not end it again.
    connection.HandShake(c.event, dataWith(c.fill).get());
    // completion() fails the test when it finds a second OnComplete for the cookie, so this checks
    // "exactly once" and not just "ended".
    EXPECT_TRUE(completion(*cookie));
    // Puts the next request into a new second. Within the same second it would wait 10 ms on the
    // manual clock, and connections.back() would still be this row's connection.
    now += 1;
  }
}

TEST_F(TransferTest, AcceptedSendThatNeverConnectsCancelsAfter40Seconds) {
  const auto cookie = send(u"/tmp/a.txt"_s);
  ASSERT_TRUE(cookie);
  FakeLongConnection& connection = *connections[0];
  connection.HandShake(LongCnnHandShakeEvent::kAccepted);
  ASSERT_EQ(listener->of(Heard::Accepted).size(), 1u);
  // 1000 is the fixture's default nextFileSize, which the fake sender took when it was created.
  EXPECT_EQ(listener->of(Heard::Accepted)[0].size, 1000u);
  // The file sender must hold the connection from acceptance on, before the connection is
  // established. The cast makes both sides the same interface pointer.
  EXPECT_EQ(senders[0]->connection.get(), static_cast<ILongConnection*>(&connection));
  // 39999 + 1 = 40000 ms: the send must still be alive one millisecond before the limit and ended
  // exactly at it.
  clock->advance(39999);
  EXPECT_FALSE(completion(*cookie));
  clock->advance(1);
  const auto done = completion(*cookie);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->value, TransferResultCode::kConnectionFailed);
  // The peer is told as well. Type 3 is the cancel type that the handshake table above turns into
  // kConnectionFailed on the receiving end.
  EXPECT_EQ(connection.cancels, 1);
  WORD type = 0;
  ASSERT_TRUE(connection.lastCancel);
  EXPECT_EQ(connection.lastCancel->GetWord(u"wCancelType", &type), S_OK);
  EXPECT_EQ(type, 3);
}

TEST_F(TransferTest, ConnectedSendRunsTheFileSenderAndThinsItsProgress) {
  const auto cookie = send(u"/tmp/a.txt"_s);
  FakeLongConnection& connection = *connections[0];
  FakeFileSender& sender = *senders[0];
  connection.HandShake(LongCnnHandShakeEvent::kAccepted);
  connection.Establish();
  // The path reaches the file sender once, and by the time Establish returns.
  EXPECT_EQ(sender.sentPaths, std::vector<QString>{u"/tmp/a.txt"_s});
  EXPECT_EQ(listener->of(Heard::Connected).size(), 1u);
  clock->advance(60000);  // the 40-second time-out is gone
  EXPECT_FALSE(completion(*cookie));

  sender.Progress(100);
  sender.Progress(200);   // within 500 ms: thinned
  sender.Progress(1000);  // the last one always passes
  clock->advance(500);
  // 300 comes after 1000 on purpose: once 500 ms have passed a report goes through, even if its
  // count is lower than the last one.
  sender.Progress(300);
  std::vector<DWORD> passed;
  for (const Heard& h : listener->of(Heard::Progress)) passed.push_back(h.transferred);
  EXPECT_EQ(passed, (std::vector<DWORD>{100, 1000, 300}));

  // The flag means "resumed": false is a pause, true the end of it, hence the value 1 in the
  // second event.
  sender.PeerPause(false);
  sender.PeerPause(true);
  ASSERT_EQ(listener->of(Heard::PauseChanged).size(), 2u);
  EXPECT_EQ(listener->of(Heard::PauseChanged)[1].value, 1);
  sender.Complete(FileTransferResult::kSuccess);
  ASSERT_TRUE(completion(*cookie));
  EXPECT_EQ(completion(*cookie)->value, TransferResultCode::kSuccess);
}

TEST_F(TransferTest, SendInterruptedBeforeItsEndIsNeverReportedDone) {
  // Session closes with reasons 0 and 2 leave the verdict to the file sender.
  const std::pair<DWORD, int> cases[] = {{FileTransferResult::kSenderBroken, TransferResultCode::kInterrupted},
                                         {FileTransferResult::kSenderClosed, TransferResultCode::kCancelledByPeer}};
  for (const auto& [senderCode, result] : cases) {
    SCOPED_TRACE(senderCode);
    // A fresh second for each pass, so that the request leaves at once and connections.back() is
    // the one just made.
    now += 1;
    const auto cookie = send(u"/tmp/file"_s + QString::number(senderCode));
    FakeLongConnection& connection = *connections.back();
    connection.HandShake(LongCnnHandShakeEvent::kAccepted);
    connection.Establish();
    // Both closes arrive before the file sender has spoken. If either ended the send, its verdict
    // would come too late and the result would be wrong.
    connection.CloseWith(LongCnnCloseReason::kChannelLost);
    connection.CloseWith(LongCnnCloseReason::kOther);
    EXPECT_FALSE(completion(*cookie));
    senders.back()->Complete(senderCode);
    const auto done = completion(*cookie);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->value, result);
    // Adds nothing for the two rows present, but fails if a row expecting success is ever put in
    // the table.
    EXPECT_NE(done->value, TransferResultCode::kSuccess);
  }
}

TEST_F(TransferTest, SendWhoseConnectionCannotBeMadeEndsWithResult8) {
  // The factory now returns an empty pointer. SendFile still succeeds and hands out a cookie; the
  // failure arrives as OnComplete, without the clock moving.
  connectionsAvailable = false;
  const auto missing = send(u"/tmp/a.txt"_s);
  ASSERT_TRUE(missing);
  ASSERT_TRUE(completion(*missing));
  EXPECT_EQ(completion(*missing)->value, TransferResultCode::kConnectionFailed);

  connectionsAvailable = true;
  // Here the connection object exists but its connect call fails, so the send must also close it.
  nextConnectResult = E_ACCESSDENIED;
  now += 1;
  const auto refused = send(u"/tmp/b.txt"_s);
  ASSERT_TRUE(refused);
  ASSERT_TRUE(completion(*refused));
  EXPECT_EQ(completion(*refused)->value, TransferResultCode::kConnectionFailed);
  EXPECT_TRUE(connections.back()->closed);
  // Removal from the kernel needs the clock to run, unlike the completion above. Afterwards Close
  // no longer finds the cookie.
  clock->advance(1000);  // ended sends leave their kernel
  EXPECT_EQ(manager->Close(kPeer, *refused), E_FAIL);
}

// Paths are compared without regard to case, and per peer. The cookies run 1 for the first send, 2
// for the duplicate, 3 for the other peer and 4 for the repeat after Close.
TEST_F(TransferTest, SameFileToTheSamePeerFailsWith11UntilTheFirstHasEnded) {
  const auto first = send(u"/tmp/Same.TXT"_s);
  ASSERT_EQ(first, 1u);
  // Drops the first send's report, so the count below covers the duplicate alone.
  listener->heard.clear();
  int result = 0;
  DWORD cookie = 0;
  // Calls the manager directly because send() gives back no cookie when the start fails.
  EXPECT_EQ(manager->SendFile(&kFileTransferAppId, kPeer, BStr(u"/TMP/same.txt").get(), 0, &cookie, &result), E_FAIL);
  EXPECT_EQ(cookie, 2u);  // the cookie is handed out all the same
  EXPECT_EQ(result, TransferResultCode::kSameFile);
  EXPECT_EQ(connections.size(), 1u);  // no request left the machine
  const auto reports = listener->of(Heard::Report);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].cookie, 2u);
  EXPECT_EQ(reports[0].runState, TransferRunState::kEnd);
  EXPECT_EQ(reports[0].result, TransferResultCode::kSameFile);

  EXPECT_TRUE(send(u"/tmp/same.txt"_s, nullptr, kPeer + 1));  // another peer may have it
  // Close frees the path at once: the next send succeeds with no clock step between.
  EXPECT_EQ(manager->Close(kPeer, *first), S_OK);
  EXPECT_EQ(send(u"/tmp/same.txt"_s), 4u);
}

// The cookie must be 0 on entry and the path must not be null. The closing send gets cookie 1,
// which shows that neither rejected call used one up.
TEST_F(TransferTest, SendFileChecksItsArgumentsBeforeTakingACookie) {
  DWORD cookie = 5;
  int result = 0;
  EXPECT_EQ(manager->SendFile(&kFileTransferAppId, kPeer, BStr(u"/tmp/a").get(), 0, &cookie, &result), E_INVALIDARG);
  cookie = 0;
  EXPECT_EQ(manager->SendFile(&kFileTransferAppId, kPeer, nullptr, 0, &cookie, &result), E_INVALIDARG);
  EXPECT_EQ(send(u"/tmp/a"_s), 1u);
}

// The reason given by the file sender's preparation is turned into a transfer result, and the
// start fails before a connection is asked for.
TEST_F(TransferTest, FileThatCannotBeOfferedReportsTheMappedResult) {
  nextPrepareReason = FileSendReason::kEmpty;
  int result = 0;
  EXPECT_FALSE(send(u"/tmp/empty"_s, &result));
  EXPECT_EQ(result, TransferResultCode::kFileEmpty);
  EXPECT_TRUE(connections.empty());
}

TEST_F(TransferTest, SixthTransferWaitsAcceptedUntilFewerThanFiveAreActive) {
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(send(u"/tmp/f"_s + QString::number(i)));
    now += 1;  // no delay
  }
  // The request of the sixth goes out like the others; what waits is its connection, through
  // manualConnect.
  ASSERT_EQ(connections.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(connections[size_t(i)]->config->manualConnect) << i;
  EXPECT_TRUE(connections[5]->config->manualConnect);

  for (int i = 0; i < 5; ++i) {
    connections[size_t(i)]->HandShake(LongCnnHandShakeEvent::kAccepted);
    connections[size_t(i)]->Establish();
  }
  connections[5]->HandShake(LongCnnHandShakeEvent::kAccepted);
  // Time alone must not start the sixth while five are active.
  clock->advance(3000);
  EXPECT_EQ(connections[5]->manualConnects, 0);
  EXPECT_EQ(reportedState(kPeer, 6), TransferRunState::kBeAccepted);

  // Leaves four active, which frees a place; the waiting transfer is picked up within the next
  // second.
  senders[0]->Complete(FileTransferResult::kSuccess);
  clock->advance(1000);
  EXPECT_EQ(connections[5]->manualConnects, 1);
  EXPECT_EQ(reportedState(kPeer, 6), TransferRunState::kConnecting);
  // Not up 40 seconds after Connect: cancelled with type 3, result 8.
  clock->advance(40000);
  // reportedState() has emptied the listener's record, but before this completion came, so it is
  // still found.
  ASSERT_TRUE(completion(6));
  EXPECT_EQ(completion(6)->value, TransferResultCode::kConnectionFailed);
  EXPECT_EQ(connections[5]->cancels, 1);
}

// The fixture's now is left alone, so both requests fall in one second: the first leaves at once,
// the second exactly 10 ms later.
TEST_F(TransferTest, RequestsOfOneSecondAreSpacedTenMillisecondsApart) {
  ASSERT_TRUE(send(u"/tmp/1"_s));
  ASSERT_TRUE(send(u"/tmp/2"_s));
  EXPECT_EQ(connections.size(), 1u);
  clock->advance(9);
  EXPECT_EQ(connections.size(), 1u);
  clock->advance(1);
  EXPECT_EQ(connections.size(), 2u);
}

// The delays grow in steps of 10 ms: the 101st is 100 × 10 = 1000, and the 102nd is one second
// ahead plus one step, 1000 + 10 = 1010.
TEST(BurstDelayTest, SpacesABurstAndMovesOnWhenASecondIsUsedUp) {
  talkpane::BurstDelay sends(1000, 10000);
  constexpr INT64 kNow = 100;
  std::vector<DWORD> delays;
  for (int i = 0; i < 103; ++i) delays.push_back(sends.Next(kNow));
  EXPECT_EQ(delays[0], 0u);
  EXPECT_EQ(delays[1], 10u);
  EXPECT_EQ(delays[2], 20u);
  EXPECT_EQ(delays[100], 1000u);  // the 101st
  EXPECT_EQ(delays[101], 1010u);
  // The 102nd and 103rd draws already reached into kNow + 1, so kNow + 2 is the first second with
  // nothing taken.
  EXPECT_EQ(sends.Next(kNow + 2), 0u);  // past the used-up second

  // At 10 ms a step the 2000th draw would come to 19990; the second constructor argument holds it
  // at 10000.
  talkpane::BurstDelay capped(1000, 10000);
  DWORD last = 0;
  for (int i = 0; i < 2000; ++i) last = capped.Next(kNow);
  EXPECT_EQ(last, 10000u);

  // A limit of 0 does not cut the delays down: 1000 still comes through. The next draw is 60 + 10
  // = 70, so a delay can be smaller than the one before it.
  talkpane::BurstDelay accepts(60, 0);
  for (int i = 0; i < 101; ++i) last = accepts.Next(kNow);
  EXPECT_EQ(last, 1000u);
  EXPECT_EQ(accepts.Next(kNow), 70u);  // seconds ahead count 60 ms
}

}  // namespace
}  // namespace filetransfer_test
