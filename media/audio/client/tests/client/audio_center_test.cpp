// Audio clients against the fake media server: voice from one member reaches another's device
// manager, refused logins and lost keep-alives spend the reconnect budget, and a connection
// that never gets to its login is retried and reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QList>

#include "client/audio_center.h"
#include "devices/audio_device_mgr.h"
#include "interfaces/audio_device.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "media/keep_alive.h"
#include "media/media_commands.h"
#include "output/sound_output.h"
#include "port/bstr.h"
#include "port/sound.h"
#include "port/sound_recorder.h"
#include "push/audio_push_data_mgr.h"
#include "records/voice_record.h"
#include "shared/base_data.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/media/fake_media_server.h"
#include "testing/stubs/audio_device_stubs.h"
#include "testing/stubs/fake_clipvault.h"
#include "testing/stubs/fake_tonejack.h"
#include "testing/stubs/im_center_stubs.h"
#include "testing/tone_strength.h"

namespace audio {
namespace {

using testing_support::runUntil;

// Every member connects with these same two numbers, which puts speakers and listeners together.
constexpr DWORD kRoom = 7;
constexpr DWORD kSubRoom = 9;

// The device manager as the client reaches it: keeps every received frame, from any thread.
class FakeDeviceMgr final : public ComObject<FakeDeviceMgr, AtomicCount, testing_stubs::AudioDeviceMgrStub> {
 public:
  struct Frame {
    DWORD uin;
    QByteArray data;
  };
  // Copies the bytes under the lock, because the frames arrive on a reassembler's thread while the
  // test thread reads the list.
  HRESULT OnRecvAudioData(const BYTE* data, DWORD length, DWORD uin) override {
    std::lock_guard lock(m_lock);
    m_frames.push_back({uin, QByteArray(reinterpret_cast<const char*>(data), int(length))});
    return 0;
  }
  HRESULT ReleaseAudioCenter() override { return 0; }
  // Returns a copy, so a test can walk through it while further frames arrive.
  std::vector<Frame> frames() {
    std::lock_guard lock(m_lock);
    return m_frames;
  }

 private:
  friend class ComObject<FakeDeviceMgr, AtomicCount, testing_stubs::AudioDeviceMgrStub>;
  // Private, so a test cannot delete the object or put it on the stack; its life ends through the
  // reference count.
  ~FakeDeviceMgr() override = default;
  std::mutex m_lock;
  std::vector<Frame> m_frames;
};

// The IM centre's ticket of the signed-in account.
class TicketCenter final : public ComObject<TicketCenter, SingleThreadCount, testing_stubs::IMCenterStub> {
 public:
  explicit TicketCenter(QString ticket) : m_ticket(std::move(ticket)) {}
  HRESULT GetTicket(BSTR* ticket) override {
    *ticket = BStr(m_ticket).Detach();
    return S_OK;
  }

 private:
  friend class ComObject<TicketCenter, SingleThreadCount, testing_stubs::IMCenterStub>;
  ~TicketCenter() override = default;
  QString m_ticket;
};

// Keeps the events of all clients in one list in order of arrival, without saying which client
// sent them. A test with two members therefore expects each login event twice. There is no lock,
// so events have to arrive on the test's own thread.
class EventRecorder final : public ComObject<EventRecorder, SingleThreadCount, IAudioCenterEventSink> {
 public:
  HRESULT OnEvent(LONG event) override {
    events.push_back(event);
    return S_OK;
  }
  int count(LONG event) const { return int(std::count(events.begin(), events.end(), event)); }
  std::vector<LONG> events;

 private:
  friend class ComObject<EventRecorder, SingleThreadCount, IAudioCenterEventSink>;
  ~EventRecorder() override = default;
};

// One member's audio client with its own push data manager, ticket and device manager (the
// fake unless the member has real sound devices).
struct Member {
  DWORD uin;
  ComPtr<TicketCenter> tickets;
  ComPtr<FakeDeviceMgr> devices = FakeDeviceMgr::Make();
  // Null unless the member was added with real sound; the client's service lookup picks between
  // this and the fake by that.
  ComPtr<CAudioDeviceMgr> sound;
  ComPtr<testing_stubs::FakeTonejack> player = testing_stubs::FakeTonejack::Make();
  ComPtr<CAudioPushDataMgr> pushes;
  ComPtr<CAudioCenter> center;
  ComPtr<testing_stubs::FakeClipvault> recorder = testing_stubs::FakeClipvault::Make();
};

// Runs real audio clients against one fake server and one shared event recorder. Members are
// declared last and so are destroyed first, while the core, the server and the recorder still
// exist.
class AudioCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(server.listen());
    core.registerExtension(uuidof<IAudioCenterEventSink>(), events.get());
  }
  void TearDown() override {
    // All clients are disconnected before the first real device manager is released, so none is
    // still connected to a member whose sound is gone.
    for (auto& member : members) (void)member->center->DisConnect();
    for (auto& member : members)
      if (member->sound) (void)member->sound->ReleaseSound();
  }

  // Registers the ticket with the server and builds the member's objects, which find each other
  // through lookup functions. These hold a plain pointer to the Member; it stays valid because the
  // vector owns Members through unique_ptr, so growing the vector moves the pointers and not the
  // Members. For the same reason a returned reference survives later AddMember calls.
  Member& AddMember(DWORD uin, const QString& ticket, bool realSound = false) {
    server.setTicket(uin, ticket);
    auto member = std::make_unique<Member>();
    Member* m = member.get();
    m->uin = uin;
    // The device manager on the current default sound device, finding its client and recorder.
    if (realSound)
      m->sound = CAudioDeviceMgr::Make([m](REFIID riid, void** out) -> HRESULT {
        // The client is looked up at the time of the call, since it is created last and does not
        // exist yet when this function is handed over.
        if (riid == uuidof<IAudioCenter>()) return m->center->QueryInterface(riid, out);
        if (riid == uuidof<IClipvaultMgr>()) return m->recorder->QueryInterface(riid, out);
        return E_NOINTERFACE;
      });
    m->tickets = TicketCenter::Make(ticket);
    m->pushes = CAudioPushDataMgr::Make([m](REFIID riid, void** out) -> HRESULT {
      if (riid != uuidof<IAudioCenter>()) return E_NOINTERFACE;
      return m->center->QueryInterface(riid, out);
    });
    m->center = CAudioCenter::Make([this, m](REFIID riid, void** out) -> HRESULT {
      // The connection manager is the one service that all members share; the others belong to the
      // member.
      if (riid == uuidof<IIMConnectionMgr>()) return core.service<IIMConnectionMgr>()->QueryInterface(riid, out);
      if (riid == uuidof<IIMCenter>()) return m->tickets->QueryInterface(riid, out);
      if (riid == uuidof<IAudioPushDataMgr>()) return m->pushes->QueryInterface(riid, out);
      if (riid == uuidof<IAudioDeviceMgr>())
        return m->sound ? m->sound->QueryInterface(riid, out) : m->devices->QueryInterface(riid, out);
      if (riid == uuidof<ITonejackMgr>()) return m->player->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    members.push_back(std::move(member));
    return *m;
  }

  // Gives the client its server data and Uin first, then connects with the same address and rooms.
  // The result is 0 when the connection could be started; the login itself completes later, so
  // tests wait for SenderRunning.
  HRESULT Connect(Member& member) {
    const BStr address(QStringLiteral("127.0.0.1"));
    (void)member.center->SetSrvInfo(address.get(), server.port(), kRoom, kSubRoom, member.uin);
    return member.center->ConnectToSrv(address.get(), server.port(), kRoom, kSubRoom, kConnectTcp);
  }

  testing_core::TestCore core{testing_core::NetworkComponents()};
  testing_media::FakeMediaServer server;
  ComPtr<EventRecorder> events = EventRecorder::Make();
  std::vector<std::unique_ptr<Member>> members;
};

TEST_F(AudioCenterTest, AFrameSpokenByOneMemberReachesTheOthersDeviceManager) {
  Member& speaker = AddMember(1001, QStringLiteral("ticket-a"));
  Member& listener = AddMember(1002, QString::fromUtf8("票据-b"));
  const QByteArray early(38, 'e');
  // If this frame were kept until the login, the listener would get three frames below and the
  // first would hold the letter e.
  speaker.center->PushAudioFrame(reinterpret_cast<const BYTE*>(early.constData()), 38);  // not logged in: dropped
  ASSERT_EQ(Connect(speaker), 0);
  ASSERT_EQ(Connect(listener), 0);
  // Both senders must run before anyone speaks, because a frame pushed earlier is dropped.
  ASSERT_TRUE(runUntil([&] { return speaker.center->SenderRunning() && listener.center->SenderRunning(); }));
  EXPECT_EQ(server.logins(), 2);
  // One event 8 and one event 10 from each of the two clients.
  EXPECT_EQ(events->count(8), 2);
  EXPECT_EQ(events->count(10), 2);

  const QByteArray frames[2] = {QByteArray(38, 'a'), QByteArray(38, 'b')};
  for (const QByteArray& frame : frames)
    (void)speaker.center->PushAudioFrame(reinterpret_cast<const BYTE*>(frame.constData()), 38);
  ASSERT_TRUE(runUntil([&] { return listener.devices->frames().size() >= 2; }));
  // One snapshot serves all the checks that follow, so they see the same list.
  const auto heard = listener.devices->frames();
  ASSERT_EQ(heard.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(heard[i].uin, speaker.uin);
    EXPECT_EQ(heard[i].data, frames[i]);
  }
  // The speaker does not get his own voice back.
  EXPECT_TRUE(speaker.devices->frames().empty());

  // The server naming the listener himself as the speaker is not voice.
  server.pushOwnUin(listener.uin, MakeVoiceRecord(reinterpret_cast<const BYTE*>(early.constData()), 38));
  server.pushGarbage(listener.uin, "not a chunk");
  // A proper frame sent after the two bad pushes marks the end of the wait: if it arrives as the
  // third and last frame, neither push has added one.
  const QByteArray last(38, 'z');
  (void)speaker.center->PushAudioFrame(reinterpret_cast<const BYTE*>(last.constData()), 38);
  ASSERT_TRUE(runUntil([&] { return listener.devices->frames().size() >= 3; }));
  EXPECT_EQ(listener.devices->frames().size(), 3u);
  EXPECT_EQ(listener.devices->frames().back().data, last);
}

// Takes sound the whole way: from a recording device through capture, encoding, the server,
// reassembly and decoding to a second recording device, whose samples are searched for the tone.
TEST_F(AudioCenterTest, AToneSpokenIntoOneMembersMicrophoneIsHeardFromTheOthersSpeakers) {
  const auto microphone = std::make_shared<port::RecordingSoundDevice>();
  const auto speakers = std::make_shared<port::RecordingSoundDevice>();
  microphone->SetCaptureSource(port::ToneSource(440.0, 12000));
  // The default device is switched between setting up the two members, so the speaker gets the
  // microphone and the listener the speakers. The device found here is put back once both are
  // initialised.
  const auto previous = port::SetDefaultSoundDevice(microphone);
  Member& speaker = AddMember(1001, QStringLiteral("ticket-a"), true);
  ASSERT_EQ(speaker.sound->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  port::SetDefaultSoundDevice(speakers);
  Member& listener = AddMember(1002, QStringLiteral("ticket-b"), true);
  ASSERT_EQ(listener.sound->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  port::SetDefaultSoundDevice(previous);
  ASSERT_EQ(listener.sound->OpenSoundOutPutDevice(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(Connect(speaker), 0);
  ASSERT_EQ(Connect(listener), 0);
  ASSERT_TRUE(runUntil([&] { return speaker.center->SenderRunning() && listener.center->SenderRunning(); }));

  // 1.6 s of the tone, 40 ms at a time as the capture side reads it (the recorder sees each),
  // and no faster than it is spoken: the sender packs a quarter second's frames at a time.
  ASSERT_EQ(speaker.sound->SetRecordMode(1), S_OK);
  ASSERT_EQ(speaker.sound->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);
  for (int step = 0; step < 40; ++step) {
    // Each step supplies 40 ms of sound, lets 50 ms of real time pass and then waits for the
    // recorder to hold one block more than the step's index, so step 0 waits for the first block.
    // Without the wait the microphone could run ahead of the capture side.
    microphone->Advance(40);
    testing_support::runFor(50);
    ASSERT_TRUE(runUntil([&] { return speaker.recorder->blocks().size() > std::size_t(step); })) << step;
  }
  // The listener's playback starts once 0.8 s have reached his play ring; from then on his
  // speakers play as fast as the sound was spoken.
  ASSERT_TRUE(runUntil([&] {
    // The test looks at the ring level alone; the other three are there because the call fills
    // them too. The level may lie up to four periods below the start threshold, so the wait also
    // ends if playback began between two looks.
    DWORD ring = 0, queue = 0, encode = 0, decode = 0;
    (void)listener.sound->GetAudioStatus(&ring, &queue, &encode, &decode);
    // Once it plays, the prefill and the first period have gone to the stream.
    return ring + 4 * CSoundOutPut::kPeriodBytes > CSoundOutPut::kStartAboveBytes;
  }));
  // Copies the samples of the first playback stream, or gives an empty list while none is open, so
  // it can be called before playback begins.
  const auto played = [&] {
    for (const port::RecordedStream& stream : speakers->Streams())
      if (stream.direction == port::SoundDirection::Playback) return stream.samples;
    return std::vector<std::int16_t>{};
  };
  // The speakers' clock moves only while the play side has written the next period, so a loaded
  // machine cannot make them run dry.
  std::size_t playedMs = 0;
  ASSERT_TRUE(runUntil([&] {
    const std::size_t written = played().size();
    // At 16 samples per millisecond the first 40 ms need 640 written samples before the clock
    // moves, the next step needs 1,280, and so on. The clock thus stays at or behind what has been
    // written.
    if (written >= (playedMs + 40) * 16) {
      speakers->Advance(40);
      playedMs += 40;
    }
    // 16,000 samples are one second of sound.
    return written >= 16000;
  }));

  const std::vector<std::int16_t> heard = played();
  // Past the decoder's first 0.4 s the fifths of a second hold the tone and little else; a
  // starved machine may spoil one or two with a gap, not the path.
  const testing_support::ToneWindows windows = testing_support::toneWindows(heard, 3200, 16000, 440.0);
  EXPECT_GE(windows.total, 4);
  // At least two thirds of the windows must hold the tone: of 4 windows 3 are needed, since 2 * 3
  // = 6 falls short of 8, and of 5 windows 4.
  EXPECT_GE(windows.holding * 3, windows.total * 2) << windows.holding << " of " << windows.total;
  EXPECT_EQ(speaker.sound->CloseSoundInPutDevice(), S_OK);
  EXPECT_EQ(listener.sound->CloseSoundOutPutDevice(), S_OK);
}

// Two members speak in turn to one listener. Lengths and letters differ for every frame, so bytes
// joined from two speakers or frames out of order would show in the comparison.
TEST_F(AudioCenterTest, EachSpeakersFramesAreReassembledApart) {
  Member& first = AddMember(1001, QStringLiteral("a"));
  Member& second = AddMember(1003, QStringLiteral("c"));
  Member& listener = AddMember(1002, QStringLiteral("b"));
  for (Member* m : {&first, &second, &listener}) ASSERT_EQ(Connect(*m), 0);
  ASSERT_TRUE(runUntil([&] {
    return first.center->SenderRunning() && second.center->SenderRunning() && listener.center->SenderRunning();
  }));

  for (int i = 0; i < 3; ++i) {
    const QByteArray one(200 + i, char('a' + i));
    const QByteArray two(300 + i, char('x' + i));
    (void)first.center->PushAudioFrame(reinterpret_cast<const BYTE*>(one.constData()), DWORD(one.size()));
    (void)second.center->PushAudioFrame(reinterpret_cast<const BYTE*>(two.constData()), DWORD(two.size()));
  }
  // Three frames from each of two speakers make six. How the two speakers' frames interleave is
  // left open.
  ASSERT_TRUE(runUntil([&] { return listener.devices->frames().size() >= 6; }));
  QList<QByteArray> fromFirst;
  QList<QByteArray> fromSecond;
  // Any frame not from the first speaker lands in the second list, so a wrong Uin would fail the
  // comparison below.
  for (const auto& frame : listener.devices->frames()) (frame.uin == first.uin ? fromFirst : fromSecond) << frame.data;
  EXPECT_EQ(fromFirst, (QList<QByteArray>{QByteArray(200, 'a'), QByteArray(201, 'b'), QByteArray(202, 'c')}));
  EXPECT_EQ(fromSecond, (QList<QByteArray>{QByteArray(300, 'x'), QByteArray(301, 'y'), QByteArray(302, 'z')}));
}

// Follows one music file from the sending client through the server to the listener's player,
// including how the relay groups the chunks.
TEST_F(AudioCenterTest, MusicSentByOneMemberReachesTheOthersPlayerGathered) {
  Member& teacher = AddMember(1001, QStringLiteral("ticket-a"));
  Member& listener = AddMember(1002, QStringLiteral("ticket-b"));
  ASSERT_EQ(Connect(teacher), 0);
  ASSERT_EQ(Connect(listener), 0);
  ASSERT_TRUE(runUntil([&] { return teacher.center->SenderRunning() && listener.center->SenderRunning(); }));

  // A file of four chunks of 15,360 bytes: seq counts the chunks, time is their number.
  ASSERT_EQ(teacher.center->SendAudioData(nullptr, 0, MediaProtocol::kMusicStart, 0, 0), S_OK);
  for (DWORD i = 0; i < 4; ++i) {
    // Each chunk is filled with its own digit, so the bytes handed over show which chunk they came
    // from.
    const QByteArray chunk(15360, char('0' + i));
    ASSERT_EQ(teacher.center->SendAudioData(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()),
                                            MediaProtocol::kMusicChunk, i, 4),
              S_OK);
  }
  // Three chunks make 46,080 bytes; the fourth would bring the buffer to exactly 61,440, so those
  // go first. The fourth then goes alone, because it is the last of its file.
  ASSERT_TRUE(runUntil([&] { return listener.player->handed.size() == 2; }));
  EXPECT_EQ(listener.player->handed, (std::vector<int>{46080, 15360}));
  EXPECT_EQ(listener.player->bytes.right(15360), QByteArray(15360, '3'));
  // The start message prepared the player, and the chunks found it running.
  EXPECT_EQ(listener.player->prepared, 1);

  ASSERT_EQ(teacher.center->SendAudioData(nullptr, 0, MediaProtocol::kMusicStop, 0, 0), S_OK);
  ASSERT_TRUE(runUntil([&] { return listener.player->stops == 1; }));
  EXPECT_FALSE(listener.player->playing);
  // The sender's own player gets none of his music.
  EXPECT_TRUE(teacher.player->handed.empty());
}

// A refused login uses up reconnects until none is left. The first attempt and ten reconnects make
// 11 refused logins and 11 events 8; event 14 comes with each reconnect, and event 11 once at the
// end.
TEST_F(AudioCenterTest, RefusedLoginsGiveTenReconnectsAndThenEleven) {
  Member& member = AddMember(1001, QStringLiteral("ticket"));
  server.refuseLogins(5);
  ASSERT_EQ(Connect(member), 0);
  ASSERT_TRUE(runUntil([&] { return events->count(11) == 1; }));
  EXPECT_EQ(events->count(14), 10);
  EXPECT_EQ(events->count(8), 11);
  EXPECT_EQ(events->count(10), 0);
  EXPECT_EQ(server.refusedLogins(), 11);
  // Giving up is the last thing reported; no attempt follows it.
  EXPECT_EQ(events->events.back(), 11);
  EXPECT_FALSE(member.center->SenderRunning());

  // A new connect request has its budget again and logs in once the server agrees.
  server.refuseLogins(0);
  // Cleared so that the counts below belong to the new connect request alone.
  events->events.clear();
  ASSERT_EQ(Connect(member), 0);
  ASSERT_TRUE(runUntil([&] { return events->count(10) == 1; }));
  EXPECT_EQ(member.center->ReconnectBudget(), CAudioCenter::kReconnectBudget);
}

// Time is moved by hand, so the keep-alive interval and the wait for its reply pass without real
// waiting. Network traffic still needs the event loop, hence a runUntil after the clock steps that
// send something.
TEST_F(AudioCenterTest, ALostKeepAliveReplyReconnectsAndKeepAlivesGoOn) {
  testing_support::ScopedManualClock clock;
  Member& member = AddMember(1001, QStringLiteral("ticket"));
  ASSERT_EQ(Connect(member), 0);
  ASSERT_TRUE(runUntil([&] { return member.center->SenderRunning(); }));

  // Set before the clock moves, so the very first keep-alive goes unanswered.
  server.setKeepAliveReplies(testing_media::FakeMediaServer::KeepAliveReplies::Drop);
  clock->advance(CCsKeepAlive::kKeepAliveIntervalMs);
  // The server must have received the keep-alive before time goes on; otherwise the seconds below
  // could pass before it was dropped.
  ASSERT_TRUE(runUntil([&] { return server.keepAlives() == 1; }));
  // Goes second by second and stops at the first reconnect, so the clock does not run on into a
  // further timeout. If none comes within 60 seconds, the next check fails.
  for (int second = 0; second < 60 && events->count(14) == 0; ++second) clock->advance(1000);
  EXPECT_EQ(events->count(14), 1);
  ASSERT_TRUE(runUntil([&] { return server.logins() == 2 && member.center->SenderRunning(); }));
  EXPECT_EQ(events->count(10), 1);  // a reconnect is no new session
  // After the successful login the budget is full again, although one reconnect was used.
  EXPECT_EQ(member.center->ReconnectBudget(), CAudioCenter::kReconnectBudget);

  server.setKeepAliveReplies(testing_media::FakeMediaServer::KeepAliveReplies::Answer);
  clock->advance(CCsKeepAlive::kKeepAliveIntervalMs);
  // The server's count runs on across connections: the dropped keep-alive was the first, so the
  // new connection's are the second and third.
  ASSERT_TRUE(runUntil([&] { return server.keepAlives() == 2; }));
  clock->advance(CCsKeepAlive::kKeepAliveIntervalMs);
  ASSERT_TRUE(runUntil([&] { return server.keepAlives() == 3; }));
  EXPECT_EQ(events->count(14), 1);
}

// Covers attempts that fail before a login reaches the server. They return 1, and retries follow
// one pause apart until the budget is spent.
TEST_F(AudioCenterTest, AConnectionThatNeverSendsItsLoginIsRetriedAfterAPauseUntilTheBudgetIsSpent) {
  struct Case {
    const char* name;
    bool reachable;
    int ticketBytes;
  };
  // Port 0 cannot be connected to. In the second case the server is reachable, but a ticket of 256
  // bytes is one more than a length byte can express, as its highest value is 255.
  const Case cases[] = {
      {"no port to connect to", false, 8},
      {"a ticket longer than its length byte can say", true, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created per case, so each one begins with its own clock and no time left over from the last.
    testing_support::ScopedManualClock clock;
    events->events.clear();
    // The number of members so far keeps the Uins apart: 2000 for the first case, 2001 for the
    // second.
    Member& member = AddMember(DWORD(2000 + members.size()), QString(c.ticketBytes, QLatin1Char('t')));
    const BStr address(QStringLiteral("127.0.0.1"));
    const LONG port = c.reachable ? server.port() : 0;
    (void)member.center->SetSrvInfo(address.get(), port, kRoom, kSubRoom, member.uin);
    EXPECT_EQ(member.center->ConnectToSrv(address.get(), port, kRoom, kSubRoom, kConnectTcp), 1);
    // The failed first attempt reports nothing by itself; the first event comes with the first
    // retry.
    EXPECT_TRUE(events->events.empty());
    for (int attempt = 1; attempt <= CAudioCenter::kReconnectBudget; ++attempt) {
      clock->advance(CAudioCenter::kRetryPauseMs);
      // Each pause brings exactly one retry, and its event is there as soon as the clock has
      // moved, without running the event loop.
      EXPECT_EQ(events->count(14), attempt);
    }
    EXPECT_EQ(events->count(11), 0);
    // The last retry also gets its pause, so giving up is reported one pause after it and not
    // together with it.
    clock->advance(CAudioCenter::kRetryPauseMs);
    EXPECT_EQ(events->count(11), 1);
    // Ten more pauses add nothing: the list stays at one event 14 for each retry plus a single
    // event 11.
    clock->advance(10 * CAudioCenter::kRetryPauseMs);
    EXPECT_EQ(events->events.size(), std::size_t(CAudioCenter::kReconnectBudget + 1));
  }
  // Neither case got as far as a login, accepted or refused.
  EXPECT_EQ(server.logins() + server.refusedLogins(), 0);
}

TEST_F(AudioCenterTest, DisconnectStopsSendingAndTellsTheSinks) {
  Member& member = AddMember(1001, QStringLiteral("ticket"));
  ASSERT_EQ(Connect(member), 0);
  ASSERT_TRUE(runUntil([&] { return member.center->SenderRunning(); }));
  EXPECT_EQ(member.center->DisConnect(), 0);
  // Checked without waiting, because the sender has to be stopped by the time DisConnect returns.
  EXPECT_FALSE(member.center->SenderRunning());
  EXPECT_EQ(events->events.back(), 12);
  // Sending after the disconnect fails at once instead of being queued.
  EXPECT_EQ(member.center->SendAudioData(reinterpret_cast<const BYTE*>("x"), 1, 1, 0, 0), E_FAIL);
}

}  // namespace
}  // namespace audio
