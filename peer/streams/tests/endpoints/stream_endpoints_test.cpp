// A stream's two ends over fake long connections joined by hand: the size agreement, frames
// both ways, a lost frame, application commands, and how the connection's events end it.
#include <gtest/gtest.h>

#include <vector>

#include "endpoint/stream_receiver.h"
#include "endpoint/stream_sender.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_long_connection.h"

using namespace peerway;
using namespace Qt::StringLiterals;
using testing_stubs::FakeLongConnection;

namespace {

// The connection config of the receiving line names this number as its target, so the receiver's
// events must carry it. The sender is told the other one through Init.
constexpr DWORD kSenderUin = 10001;
constexpr DWORD kReceiverUin = 20002;

// Records what a stream reports so that a test can look at it afterwards. It is reference counted
// with a private destructor, so it is created through Make and held by a ComPtr, never placed on
// the stack.
class StreamEvents final : public ComObject<StreamEvents, SingleThreadCount, IStreamSink> {
 public:
  struct Event {
    DWORD code;
    DWORD uin;
    DWORD reason;
    // Holds its own reference, so the data object can still be read after the callback has
    // returned.
    ComPtr<IBaseData> data;
  };
  struct Frame {
    DWORD sequence;
    QByteArray payload;
  };
  std::vector<Event> events;
  std::vector<Frame> frames;

  HRESULT OnStreamEvent(DWORD code, DWORD uin, DWORD reason, IBaseData* data) override {
    events.push_back({code, uin, reason, data});
    return S_OK;
  }
  HRESULT OnStreamFrame(DWORD, IBaseData* frame) override {
    // The sequence starts at 0 and the results of both reads are dropped, so a frame without these
    // fields is recorded as number 0 with an empty payload.
    Frame received{0, {}};
    (void)frame->GetDword(u"dwSequence", &received.sequence);
    CBuffer payload;
    (void)BaseData::GetMem(frame, u"bufPayload", payload);
    received.payload = payload.ToByteArray();
    frames.push_back(received);
    return S_OK;
  }
  // Lets a test compare the whole event history in order, which also catches an extra or repeated
  // event.
  std::vector<DWORD> codes() const {
    std::vector<DWORD> list;
    for (const Event& event : events) list.push_back(event.code);
    return list;
  }

 private:
  ~StreamEvents() = default;
};

// Hands what one connection sent to the other as the peer's raw messages; `drop` leaves out
// the packets at those positions of this batch.
void Carry(FakeLongConnection& from, FakeLongConnection& to, const std::vector<std::size_t>& drop = {}) {
  // Both lists are taken out and then cleared, because a moved-from vector has no guaranteed
  // content. The next call therefore carries only what was sent since, and positions in `drop`
  // start again at 0.
  std::vector<QByteArray> sent = std::move(from.sent);
  std::vector<ComPtr<IBaseData>> infos = std::move(from.sendInfos);
  from.sent.clear();
  from.sendInfos.clear();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (std::find(drop.begin(), drop.end(), i) != drop.end()) continue;
    // The command comes from the send info at the same position as the bytes, so the two lists
    // must stay parallel; a dropped packet skips both.
    WORD command = 0;
    (void)infos[i]->GetWord(SendInfoKey::kCmd, &command);
    (void)to.Deliver(sent[i], command);
  }
}

// Wires a sender and a receiver to separate fake lines. Nothing passes between them until a test
// calls Carry, so each test decides what arrives, in which direction and when.
class StreamEndpointsTest : public ::testing::Test {
 protected:
  StreamEndpointsTest() {
    senderLine->config->netType = 1;  // the Internet: 1000 bytes a packet at once
    receiverLine->config->target = kSenderUin;
    // Only the sender is initialised with a peer number; the receiver has no such call and takes
    // its peer from the config of its line.
    EXPECT_EQ(sender->Init(&app, 0, 0, 0, kReceiverUin, 5, 4002), S_OK);
    EXPECT_EQ(sender->SetSink(senderEvents.get()), S_OK);
    EXPECT_EQ(sender->SetLongConnection(senderLine.get()), S_OK);
    EXPECT_EQ(receiver->SetSink(receiverEvents.get()), S_OK);
    EXPECT_EQ(receiver->SetLongConnection(receiverLine.get()), S_OK);
  }
  // Accept comes first because the receiver already has its line by then. Establishing the
  // sender's line makes it send the packet size, and carrying that one batch across is enough for
  // both ends to be ready, since on this net type the sender waits for no answer.
  void Connect() {
    EXPECT_EQ(receiver->Accept(), S_OK);
    receiverLine->Establish();
    senderLine->Establish();
    Carry(*senderLine, *receiverLine);
  }
  // The block number 0xFFFF is a filler: the sender numbers frames with its own counter, so the
  // receiver sees 0, 1 and so on. The packet count and packet number are likewise passed as 0 and
  // worked out when the frame is cut.
  HRESULT Send(IStreamSender* from, const QByteArray& frame, BYTE type = 2) {
    StreamFrameInfo info{type, 0, 0, 0xFFFF};
    return from->SendFrame(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()), &info);
  }

  // Declared first, so it is constructed before the lines and streams and destroyed after them.
  testing_support::ScopedManualClock clock{100000};
  GUID app = "{11111111-2222-3333-4444-555555555555}"_guid;
  ComPtr<FakeLongConnection> senderLine = FakeLongConnection::Make();
  ComPtr<FakeLongConnection> receiverLine = FakeLongConnection::Make();
  ComPtr<CStreamSender> sender = CStreamSender::Make();
  ComPtr<CStreamReceiver> receiver = CStreamReceiver::Make();
  ComPtr<StreamEvents> senderEvents = StreamEvents::Make();
  ComPtr<StreamEvents> receiverEvents = StreamEvents::Make();
};

TEST_F(StreamEndpointsTest, FramesCrossOnceBothEndsAgreeOnThePacketSize) {
  const QByteArray early(10, 'e');
  EXPECT_EQ(Send(sender.get(), early), S_OK);  // no size yet: dropped
  EXPECT_TRUE(senderLine->sent.empty());
  Connect();
  EXPECT_EQ(receiverLine->accepts, 1);
  ASSERT_EQ(senderEvents->codes(), std::vector<DWORD>{StreamEvent::kReady});
  ASSERT_EQ(receiverEvents->codes(), std::vector<DWORD>{StreamEvent::kReady});
  DWORD size = 0;
  (void)receiverEvents->events[0].data->GetDword(u"dwPacketSize", &size);
  EXPECT_EQ(size, 1000u);
  EXPECT_EQ(receiverEvents->events[0].uin, kSenderUin);

  // The pattern repeats every 256 bytes, which does not divide 1000, so the three packets begin
  // with the values 0, 232 and 208. Packets joined in the wrong order would therefore fail the
  // comparison.
  QByteArray frame(2500, '\0');
  for (int i = 0; i < frame.size(); ++i) frame[i] = char(i);
  EXPECT_EQ(Send(sender.get(), frame), S_OK);
  // 2500 bytes at 1000 a packet are cut into 1000, 1000 and 500.
  EXPECT_EQ(senderLine->sent.size(), 3u);
  Carry(*senderLine, *receiverLine);
  ASSERT_EQ(receiverEvents->frames.size(), 1u);
  EXPECT_EQ(receiverEvents->frames[0].sequence, 1u);  // the dropped frame took number 0
  EXPECT_EQ(receiverEvents->frames[0].payload, frame);

  // And back, numbered by the receiver's own counter.
  EXPECT_EQ(receiver->SendFrame(reinterpret_cast<const BYTE*>("back"), 4, nullptr), E_INVALIDARG);
  StreamFrameInfo info{1, 0, 0, 0};
  EXPECT_EQ(receiver->SendFrame(reinterpret_cast<const BYTE*>("back"), 4, &info), S_OK);
  EXPECT_EQ(info.dwBlockSeqNum, 0u);
  Carry(*receiverLine, *senderLine);
  ASSERT_EQ(senderEvents->frames.size(), 1u);
  EXPECT_EQ(senderEvents->frames[0].payload, "back");
}

TEST_F(StreamEndpointsTest, AFrameMissingAPacketIsReportedLost) {
  Connect();
  // 1500 bytes make two packets, at positions 0 and 1 of the batch; leaving out position 1
  // delivers the first 1000 bytes and loses the last 500.
  EXPECT_EQ(Send(sender.get(), QByteArray(1500, 'a'), 7), S_OK);
  Carry(*senderLine, *receiverLine, {1});
  EXPECT_TRUE(receiverEvents->frames.empty());
  // An incomplete frame is given up after 1000 ms without another packet for it, so the loss is
  // reported by the timer and needs no further traffic.
  clock->advance(1000);
  ASSERT_EQ(receiverEvents->codes().back(), StreamEvent::kFrameLost);
  // Starts at 99 so that a failed read cannot pass for the expected number 0.
  DWORD sequence = 99;
  BYTE type = 0;
  (void)receiverEvents->events.back().data->GetDword(u"dwSequence", &sequence);
  (void)receiverEvents->events.back().data->GetByte(u"cPayloadType", &type);
  EXPECT_EQ(sequence, 0u);
  EXPECT_EQ(type, 7);
  // A lost frame keeps its number and does not block the stream: the next one is number 1 and is
  // delivered as soon as its single packet arrives.
  EXPECT_EQ(Send(sender.get(), QByteArray(900, 'b')), S_OK);
  Carry(*senderLine, *receiverLine);
  ASSERT_EQ(receiverEvents->frames.size(), 1u);
  EXPECT_EQ(receiverEvents->frames[0].sequence, 1u);
}

TEST_F(StreamEndpointsTest, ApplicationCommandsReachThePeerAndOthersAreRefusedOrIgnored) {
  Connect();
  CBuffer data("hi", 2);
  // 64 is the last of the stream's own control commands. 129 is refused when sending, although a
  // received command with a higher number such as 500 still counts as the application's.
  EXPECT_EQ(sender->SendCommand(64, data.GetBuffer()), E_FAIL);
  EXPECT_EQ(sender->SendCommand(129, data.GetBuffer()), E_FAIL);
  EXPECT_EQ(sender->SendCommand(70, data.GetBuffer()), S_OK);
  BOOL reliable = FALSE;
  // Connect has already carried the size command away, so exactly one entry also shows that the
  // two refused commands sent nothing.
  ASSERT_EQ(senderLine->sendInfos.size(), 1u);
  (void)senderLine->sendInfos[0]->GetBool(SendInfoKey::kNeedReply, &reliable);
  EXPECT_TRUE(reliable);
  Carry(*senderLine, *receiverLine);
  // An application command arrives as an event whose code is the command number itself, with its
  // bytes in the data object.
  ASSERT_EQ(receiverEvents->codes().back(), 70u);
  CBuffer carried;
  ASSERT_TRUE(BaseData::GetMem(receiverEvents->events.back().data.get(), u"bufCmdData", carried));
  EXPECT_EQ(carried.ToByteArray(), "hi");
}

TEST_F(StreamEndpointsTest, TheSenderEndsWithTheReasonOfWhatHappened) {
  struct Case {
    DWORD handShakeEvent;
    const char* key;
    int value;  // -1: no data
    DWORD reason;
  };
  // For a failed request, reply code 0 gives reason 1 and the nonzero code 3 gives reason 2. A
  // cancel by the peer gives 8 for type 3 and 4 for type 1. A refusal gives 5 even when its data
  // object is empty.
  const Case cases[] = {
      {LongCnnHandShakeEvent::kRequestFailed, "dwHandShakeReplyCode", 0, 1},
      {LongCnnHandShakeEvent::kRequestFailed, "dwHandShakeReplyCode", 3, 2},
      {LongCnnHandShakeEvent::kRefused, nullptr, -1, 5},
      {LongCnnHandShakeEvent::kCancelledByPeer, "wCancelType", 3, 8},
      {LongCnnHandShakeEvent::kCancelledByPeer, "wCancelType", 1, 4},
  };
  for (const Case& c : cases) {
    // Each case needs a new line, sink and stream, because a stream that has ended reports nothing
    // more.
    const auto line = FakeLongConnection::Make();
    const auto events = StreamEvents::Make();
    const auto stream = CStreamSender::Make();
    (void)stream->SetSink(events.get());
    (void)stream->SetLongConnection(line.get());
    ComPtr<IBaseData> info;
    ASSERT_TRUE(BaseData::CreateData(info.Put()));
    // The first letter of the key picks the field's type: "wCancelType" is stored as a WORD, while
    // the "dw" keys fall through to the DWORD branch. A case without a key passes an object with
    // no fields.
    if (c.key && QByteArray(c.key).startsWith('w'))
      (void)info->SetWord(BaseData::Wide(QString::fromLatin1(c.key)), WORD(c.value));
    else if (c.key)
      (void)info->SetDword(BaseData::Wide(QString::fromLatin1(c.key)), DWORD(c.value));
    (void)line->sink->OnHandShakeEvent(line.get(), c.handShakeEvent, info.get());
    ASSERT_EQ(events->codes(), std::vector<DWORD>{StreamEvent::kEnded}) << c.reason;
    EXPECT_EQ(events->events[0].reason, c.reason);
    EXPECT_TRUE(line->closed) << c.reason;
    // Ending also takes the stream off its connection as sink, so later connection events have no
    // way back to it.
    EXPECT_EQ(line->sink.get(), nullptr) << c.reason;
  }
}

TEST_F(StreamEndpointsTest, RefusalAndRejectionTextsReachTheApplication) {
  ComPtr<IBaseData> refusal;
  ASSERT_TRUE(BaseData::CreateData(refusal.Put()));
  // The refusal text comes as a memory buffer. A single byte yields no text, yet the refusal still
  // ends the stream and the event carries an empty string.
  CBuffer oneByte("x", 1);
  (void)refusal->SetMem(u"bufRefuseSeason", oneByte.GetBuffer());
  (void)senderLine->sink->OnHandShakeEvent(senderLine.get(), LongCnnHandShakeEvent::kRefused, refusal.get());
  ASSERT_EQ(senderEvents->events.size(), 1u);
  // Starts with a value other than the expected empty one, so the check below holds only if the
  // field was really read.
  QString text = u"unset"_s;
  ASSERT_TRUE(BaseData::GetStr(senderEvents->events[0].data.get(), u"strDeniedSvrReason", text));
  EXPECT_TRUE(text.isEmpty());
  // Ended: later events and the application's own close change nothing.
  EXPECT_EQ(sender->Close(), S_OK);
  EXPECT_EQ(senderEvents->events.size(), 1u);

  const auto line = FakeLongConnection::Make();
  const auto events = StreamEvents::Make();
  const auto stream = CStreamSender::Make();
  (void)stream->SetSink(events.get());
  (void)stream->SetLongConnection(line.get());
  // A rejection brings its text as a string field instead of a buffer, but the application finds
  // it under the same name, strDeniedSvrReason.
  ComPtr<IBaseData> rejection;
  ASSERT_TRUE(BaseData::CreateData(rejection.Put()));
  (void)rejection->SetDword(u"dwHandShakeReplyCode", 9);
  (void)rejection->SetStr(u"strServerPrompt_HS", u"busy");
  (void)line->sink->OnHandShakeEvent(line.get(), LongCnnHandShakeEvent::kRequestFailed, rejection.get());
  ASSERT_EQ(events->events.size(), 1u);
  ASSERT_TRUE(BaseData::GetStr(events->events[0].data.get(), u"strDeniedSvrReason", text));
  EXPECT_EQ(text, u"busy"_s);
}

TEST_F(StreamEndpointsTest, TheReceiverEndsWithTheReasonOfWhatHappenedButNotForItsOwnCancel) {
  (void)receiverLine->sink->OnHandShakeEvent(receiverLine.get(), LongCnnHandShakeEvent::kAcceptNotDelivered, nullptr);
  ASSERT_EQ(receiverEvents->codes(), std::vector<DWORD>{StreamEvent::kEnded});
  EXPECT_EQ(receiverEvents->events[0].reason, 3u);
  // The number is the target of the line's config, since the event itself came with null data.
  EXPECT_EQ(receiverEvents->events[0].uin, kSenderUin);

  // Each pair is the connection's close reason and the end reason the application gets: 2 becomes
  // 25, 1 becomes 8 and 0 becomes 4.
  for (const auto& [closeReason, reason] : {std::pair{2u, 25u}, std::pair{1u, 8u}, std::pair{0u, 4u}}) {
    const auto line = FakeLongConnection::Make();
    const auto events = StreamEvents::Make();
    const auto stream = CStreamReceiver::Make();
    (void)stream->SetSink(events.get());
    ASSERT_EQ(stream->SetLongConnection(line.get()), S_OK);
    (void)line->sink->OnConnectionClosed(line.get(), closeReason);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].reason, reason);
  }

  const auto line = FakeLongConnection::Make();
  const auto events = StreamEvents::Make();
  const auto stream = CStreamReceiver::Make();
  (void)stream->SetSink(events.get());
  EXPECT_EQ(stream->Accept(), S_OK);  // nothing to accept on yet
  ASSERT_EQ(stream->SetLongConnection(line.get()), S_OK);
  // The early Accept succeeded but was not remembered, so setting the connection later accepts
  // nothing by itself. The application has to call Accept after SetLongConnection, as Connect
  // does.
  EXPECT_EQ(line->accepts, 0);
  EXPECT_EQ(stream->Cancel(), S_OK);
  // A second Cancel is harmless and also returns S_OK. The line is closed, but no end event
  // follows, because the application asked for the end itself.
  EXPECT_EQ(stream->Cancel(), S_OK);
  EXPECT_TRUE(line->closed);
  EXPECT_TRUE(events->events.empty());
}

}  // namespace
