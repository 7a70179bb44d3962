// The audio packets over a real client-server processor against the fake media server: the
// enciphered login, the plain data chunks relayed to the room, and the pushes read back.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/cs_processor.h"
#include "media/media_commands.h"
#include "packets/audio_packets.h"
#include "packets/audio_requests.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/media/fake_media_server.h"
#include "testing/net/recording_reply_sink.h"

namespace audio {
namespace {

using testing_support::runUntil;

// Keeps every push the processor hands on.
class RecordingPushSink final : public ComObject<RecordingPushSink, SingleThreadCount, ICSProcessorSink> {
 public:
  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData**, IUnknown**) override {
    // A push counts either as a chunk or as unreadable, so a test can wait for garbage to arrive
    // just as it waits for a good chunk.
    if (auto read = ReadAudioPush(command, push))
      chunks.push_back(*read);
    else
      ++unreadable;
    return S_OK;
  }
  HRESULT OnConnect(LONG) override { return S_OK; }
  HRESULT OnClose(LONG) override {
    ++closes;
    return S_OK;
  }

  std::vector<AudioPush> chunks;
  int unreadable = 0;
  int closes = 0;

 private:
  // The destructor is private so that the object ends through its reference count and can't be put
  // on the stack; the base needs friendship to reach it.
  friend class ComObject<RecordingPushSink, SingleThreadCount, ICSProcessorSink>;
  ~RecordingPushSink() override = default;
};

// One member's connection to the audio server.
struct Member {
  DWORD uin;
  QString ticket;
  ComPtr<IIMCSProcessorForLogin> processor;
  // Made together with the member, so that Connect has a sink to hand to the processor.
  ComPtr<RecordingPushSink> pushes = RecordingPushSink::Make();

  // Asks the processor for its sending interface anew on each call. Login and Send call straight
  // through the result, so Connect must have filled the processor first.
  ComPtr<ICSSender> sender() const {
    ComPtr<ICSSender> sender;
    (void)processor.As(sender);
    return sender;
  }
};

class MediaWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(server.listen());
  }

  bool Connect(Member& member) {
    const auto connections = core.service<IIMConnectionMgr>();
    // Read before the processor starts, because the wait below looks for exactly one connection
    // more. Members therefore have to connect one after the other.
    const int before = server.connections();
    // The chain stops at the first step that fails. The address must be set before Start, and the
    // last step runs the event loop until the server has seen the connection.
    return connections && SUCCEEDED(connections->CreateCSProcessor(member.processor.Put())) &&
           SUCCEEDED(
               member.processor->SetServer(BStr(QStringLiteral("127.0.0.1")).get(), server.port(), kConnectTcp)) &&
           SUCCEEDED(member.processor->Start()) && SUCCEEDED(member.processor->SetEventSink(member.pushes.get())) &&
           runUntil([&] { return server.connections() == before + 1; });
  }

  // Logs in with a freshly drawn key; the reply's return code, or -1 without one.
  LONG Login(Member& member, DWORD room, DWORD subRoom) {
    std::array<BYTE, MiscUtil::kKeyTableSize> table{};
    MiscUtil::InitKeyTable(table.data());
    QByteArray key(int(MiscUtil::kSessionKeySize), '\0');
    // Fills key and returns the offsets that belong to it. The key goes to the processor's options
    // and the request, the offsets only into the request, so all three must come from the same
    // draw.
    const DWORD offsets = MiscUtil::PickSessionKey(table.data(), reinterpret_cast<BYTE*>(key.data()));
    ComPtr<IBaseData> options;
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> coder;
    const auto sink = testing_net::RecordingReplySink::Make();
    // The options with the key are set before the login is sent. An answer can also come without a
    // reply, which the last condition turns into -1 before replies[0] is touched.
    if (FAILED(BuildLoginOptions(member.uin, key, options.Put())) ||
        FAILED(member.processor->SetOption(options.get())) ||
        FAILED(BuildLoginRequest(room, subRoom, member.ticket, key, offsets, request.Put())) ||
        FAILED(CPacketFieldCoder::Create<CAudioLoginPacket>(coder.Put())) ||
        FAILED(member.sender()->SendCommand(request.get(), coder.get(), sink.get(), 1)) ||
        !runUntil([&] { return sink->answers() == 1; }) || sink->replies.empty())
      return -1;
    DWORD code = 0;
    if (FAILED(sink->replies[0].reply->GetDword(u"dwRetCode", &code))) return -1;
    // Pushes of the room come plain from now on.
    ComPtr<IBaseData> plain;
    // Done whatever the return code was, so a refused login switches the processor over too.
    if (!BaseData::CreateData(plain.Put())) return -1;
    plain->SetBool(u"SC_bNoCrypt", TRUE);
    plain->SetDword(u"dwUin", member.uin);
    (void)member.processor->SetOption(plain.get());
    return LONG(code);
  }

  HRESULT Send(Member& member, DWORD room, DWORD subRoom, BYTE type, const QByteArray& data) {
    // Every chunk carries seq 5 and time 6, so tests can't tell chunks apart by these.
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> coder;
    if (FAILED(BuildDataRequest(room, subRoom, type, 5, 6, data, request.Put())) ||
        FAILED(CPacketFieldCoder::Create<CAudioSendPacket>(coder.Put())))
      return E_FAIL;
    // Without a reply sink the result tells only whether the command was taken for sending;
    // whether it arrived shows in the listener's pushes.
    return member.sender()->SendCommand(request.get(), coder.get(), nullptr, 0);
  }

  // Declared before the server, so the core outlives it. Each test gets a fresh fixture, and with
  // it login and connection counts of its own.
  testing_core::TestCore core{testing_core::NetworkComponents()};
  testing_media::FakeMediaServer server;
};

TEST_F(MediaWireTest, TheLoginIsDecipheredWithTheDrawnKeyAndItsTicketChecked) {
  Member teacher{1001, QString::fromUtf8("票据-1001")};
  Member stranger{1002, QStringLiteral("wrong")};
  server.setTicket(teacher.uin, teacher.ticket);
  server.setTicket(stranger.uin, QStringLiteral("right"));
  ASSERT_TRUE(Connect(teacher));
  ASSERT_TRUE(Connect(stranger));
  EXPECT_EQ(Login(teacher, 7, 9), 0);
  // Offset 8 skips room and sub-room. The two Chinese characters take 6 bytes and "-1001" takes 5,
  // so the length byte is 0x0B and 12 bytes are compared. It has to be read before the stranger's
  // login replaces the last body.
  EXPECT_EQ(server.lastLoginBody().mid(8, 1 + 11), QByteArray("\x0B") + teacher.ticket.toUtf8());
  EXPECT_NE(Login(stranger, 7, 9), 0);

  // From here even the right ticket is refused, and the code 4 must reach the client unchanged.
  server.refuseLogins(4);
  EXPECT_EQ(Login(teacher, 7, 9), 4);
  EXPECT_EQ(server.logins(), 1);
  // The stranger's wrong ticket and the teacher's second login; only the teacher's first one
  // counts as accepted.
  EXPECT_EQ(server.refusedLogins(), 2);
}

TEST_F(MediaWireTest, AChunkReachesTheOthersOfTheSameRoomAsAPush) {
  Member speaker{1001, QStringLiteral("a")};
  Member listener{1002, QStringLiteral("b")};
  Member elsewhere{1003, QStringLiteral("c")};
  for (Member* m : {&speaker, &listener, &elsewhere}) {
    server.setTicket(m->uin, m->ticket);
    ASSERT_TRUE(Connect(*m));
  }
  ASSERT_EQ(Login(speaker, 7, 9), 0);
  ASSERT_EQ(Login(listener, 7, 9), 0);
  // The same room but another sub-room, so this member shows that the relay looks at both numbers.
  ASSERT_EQ(Login(elsewhere, 7, 8), 0);

  ASSERT_EQ(Send(speaker, 7, 9, MediaProtocol::kVoiceContent, "voice bytes"), S_OK);
  ASSERT_EQ(Send(speaker, 7, 9, MediaProtocol::kMusicStop, {}), S_OK);
  // Sending returns before the chunks are relayed, so the test waits for both and then relies on
  // their arriving in the order sent.
  ASSERT_TRUE(runUntil([&] { return listener.pushes->chunks.size() == 2; }));
  const AudioPush& voice = listener.pushes->chunks[0];
  EXPECT_EQ(voice.fromUin, speaker.uin);
  EXPECT_EQ(voice.room, 7u);
  EXPECT_EQ(voice.subRoom, 9u);
  EXPECT_EQ(voice.contentType, MediaProtocol::kVoiceContent);
  EXPECT_EQ(voice.data, QByteArray("voice bytes"));
  EXPECT_EQ(listener.pushes->chunks[1].contentType, MediaProtocol::kMusicStop);
  // A chunk without data is still a readable push: its body holds the fields with a length of
  // zero.
  EXPECT_TRUE(listener.pushes->chunks[1].data.isEmpty());

  // Garbage is pushed too, and read as nothing; the other sub-room heard none of it.
  server.pushGarbage(listener.uin, "not a chunk");
  // Waiting for the garbage, which was pushed last, gives a wrongly relayed chunk time to turn up
  // before the two lists are checked for being empty.
  ASSERT_TRUE(runUntil([&] { return listener.pushes->unreadable == 1; }));
  EXPECT_TRUE(elsewhere.pushes->chunks.empty());
  EXPECT_TRUE(speaker.pushes->chunks.empty());
}

TEST_F(MediaWireTest, TheServerCanNameTheListenerAsSpeakerAndCloseOnHim) {
  Member listener{1002, QStringLiteral("b")};
  server.setTicket(listener.uin, listener.ticket);
  ASSERT_TRUE(Connect(listener));
  ASSERT_EQ(Login(listener, 7, 9), 0);

  server.pushOwnUin(listener.uin, "echo");
  ASSERT_TRUE(runUntil([&] { return listener.pushes->chunks.size() == 1; }));
  // Nothing on the way to the sink drops a push that names the receiver himself as its sender.
  EXPECT_EQ(listener.pushes->chunks[0].fromUin, listener.uin);
  EXPECT_EQ(listener.pushes->chunks[0].data, QByteArray("echo"));

  // A closed connection is what the processor reports to its sink as a break.
  server.closeConnections();
  EXPECT_TRUE(runUntil([&] { return listener.pushes->closes == 1; }));
}

}  // namespace
}  // namespace audio
