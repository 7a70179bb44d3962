/*
 * Follows the voice link from the reply that names the servers to its end. A start or join reply
 * makes the model connect the fake audio center, and numbered events from that center then log in,
 * report trouble or close the link. The fixture places the own user in a room of the tree, because
 * quitting a lesson depends on where the tree finds him. The last suite builds its own models in
 * an inner scope to observe what their destruction sends.
 */
#include "fake_audio_center.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;
using namespace Qt::StringLiterals;

namespace {

class VoiceLink : public LectureFixture {
 protected:
  void SetUp() override {
    model.SetAudioCenter(center.get());
    RoomInfo room;
    room.dwRoomId = kRoom;
    ASSERT_TRUE(model.Tree().InsertRoomNode(room));
    ASSERT_TRUE(model.Tree().MoveMemberToRoom(kRoom, kSelf));
  }
  // A start or join reply with its servers: type, address, port.
  ComPtr<IBaseData> ServerReply(std::initializer_list<std::tuple<BYTE, DWORD, WORD>> servers) {
    // The servers keep the order of the argument, which counts when several have the same type.
    const ComPtr<IBaseData> reply = Data({{u"dwRoomId", kRoom}});
    ComPtr<IBaseArray> list;
    (void)reply->CreateArray(u"arrayServerList", list.Put());
    for (const auto& [type, ip, port] : servers) {
      ComPtr<IBaseData> server;
      (void)list->CreateData(server.Put());
      (void)server->SetByte(u"btServerType", type);
      (void)server->SetDword(u"dwServerIP", ip);
      (void)server->SetWord(u"wServerPort", port);
    }
    return reply;
  }
  std::optional<QString> LastPrompt() {
    return ReadEventText(LectureEvent::kPrompt, sink.Last(LectureEvent::kPrompt), u"@CallbackResult_strFailPrompt");
  }
  ComPtr<FakeAudioCenter> center = FakeAudioCenter::Make();
};

TEST_F(VoiceLink, StartingConnectsToTheAudioServerOfTheReply) {
  Enter({.room = kRoom, .users = {{kSelf, kRoleAdmin, kNotInLesson}}});
  model.OpenVoiceLink(true);
  EXPECT_EQ(devices->soundStarts, 1);
  // Type 7 is the audio server, and the last of the two is used: port 8001, with the address
  // written from the highest byte down, so 0x7F leads. The type 8 entry is not connected to but
  // comes back in the login event. Type 3 shows up in neither.
  const ComPtr<IBaseData> reply =
      ServerReply({{7, 0x0A000001, 8000}, {8, 0xC0A80102, 9000}, {7, 0x7F000001, 8001}, {3, 0x01020304, 1}});
  ASSERT_EQ(model.OnStartLessonReply(kOk, kGroup, reply.get()), S_OK);
  EXPECT_EQ(center->server, u"127.0.0.1"_s) << "a later audio server wins";
  EXPECT_EQ(center->port, 8001);
  EXPECT_EQ(center->group, kGroup);
  EXPECT_EQ(center->room, kRoom);
  EXPECT_EQ(center->connects, 1);
  // The user who starts the lesson becomes its teacher and, outside queue mode, its one speaker.
  EXPECT_EQ(model.Lesson().dwTeacherUin, kSelf);
  EXPECT_EQ(StatusOf(kSelf), kSpeaking);
  EXPECT_EQ(model.SpeakerCount(), 1);
  EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kLessonState, LectureEvent::kLessonTakenOver,
                                               LectureEvent::kLessonJoined}));

  sink.sent.clear();
  // Event 10 reports the login. Capture opens because the link was opened for speaking, and
  // playback opens once.
  ASSERT_EQ(model.OnAudioCenterEvent(10), S_OK);
  EXPECT_TRUE(devices->captureOpen);
  EXPECT_EQ(devices->playbackOpens, 1);
  IBaseData* login = sink.Last(LectureEvent::kVoiceLoggedIn);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLoggedIn, login, u"dwServerIP"), 0xC0A80102u);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLoggedIn, login, u"wServerPort"), 9000u);
  // Despite its name the field holds a yes or no here: 1 because the own user teaches, and 0 for
  // the listener in a later test.
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLoggedIn, login, u"dwTeacherUin"), 1u);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLoggedIn, login, u"dwRoomId"), kRoom);
}

TEST_F(VoiceLink, AStartWithoutAudioServerConnectsToNowhere) {
  Enter({.room = kRoom, .micMode = 1, .users = {{kSelf, kRoleAdmin, kNotInLesson}}});
  // The only server has type 8, so its address and port must not be taken for the audio server's;
  // the connection gets zeros. Mode 1 also keeps the starter from speaking, hence no speaker at
  // all.
  ASSERT_EQ(model.OnStartLessonReply(kOk, kGroup, ServerReply({{8, 0x01020304, 9000}}).get()), S_OK);
  EXPECT_EQ(center->server, u"0.0.0.0"_s);
  EXPECT_EQ(center->port, 0);
  EXPECT_EQ(StatusOf(kSelf), kListening) << "queue mode";
  EXPECT_EQ(model.SpeakerCount(), 0);
}

TEST_F(VoiceLink, AListenerHearsWithoutCaptureAndReconnectsQuietly) {
  Enter({.room = kRoom, .teacher = kTeacher, .teaching = 1, .users = {{kSelf, kRoleMember, kNotInLesson}}});
  model.OpenVoiceLink(false);
  ASSERT_EQ(model.OnJoinLessonReply(kOk, kGroup, ServerReply({{7, 0x7F000001, 8000}}).get()), S_OK);
  EXPECT_EQ(StatusOf(kSelf), kListening);
  ASSERT_EQ(model.OnAudioCenterEvent(10), S_OK);
  // The link was opened with false, so the login opens playback but leaves capture closed.
  EXPECT_FALSE(devices->captureOpen);
  EXPECT_EQ(devices->playbackOpens, 1);
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLoggedIn, sink.Last(LectureEvent::kVoiceLoggedIn), u"dwTeacherUin"),
            0u);

  sink.sent.clear();
  // Six events bring three broadcasts: both 14s, repeated or not, and the 8, whose number is
  // carried in the third. Events 0, 7 and 12 pass without a word, and none of the six ends the
  // listening.
  for (DWORD id : {14u, 14u, 8u, 0u, 7u, 12u}) ASSERT_EQ(model.OnAudioCenterEvent(id), S_OK);
  EXPECT_EQ(sink.Events(),
            (std::vector<DWORD>{LectureEvent::kVoiceLink, LectureEvent::kVoiceLink, LectureEvent::kVoiceLink}));
  EXPECT_EQ(ReadEventNumber(LectureEvent::kVoiceLink, sink.sent[2].data.get(), u"wRoomReserve"), 8u);
  EXPECT_EQ(model.MicState(), kMicListening);
}

TEST_F(VoiceLink, ALinkGoneForGoodLeavesTheLesson) {
  struct Case {
    DWORD event;
    DWORD teacher;
    bool withReplySink;
    const char16_t* prompt;
  };
  // Events 13 and 11 both end the lesson, each with its own prompt. Event 13 passes a reply sink
  // with the quit whoever teaches; event 11 does so when the own user is the teacher, but not when
  // somebody else is.
  const Case cases[] = {
      {13, kSelf, true, u"通知:语音服务器网络断开,退出课堂"},
      {13, kTeacher, true, u"通知:语音服务器网络断开,退出课堂"},
      {11, kSelf, true, u" 登陆语音服务器失败,退出课堂"},
      {11, kTeacher, false, u" 登陆语音服务器失败,退出课堂"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Enter({.room = kRoom, .teacher = c.teacher, .teaching = 1, .users = {{kSelf, kRoleMember, kSpeaking}}});
    model.OpenVoiceLink(true);
    // The center's counter runs on through the cases, so only the difference caused by this event
    // is compared.
    const int disconnects = center->disconnects;
    group->lessonQuits.clear();
    ASSERT_EQ(model.OnAudioCenterEvent(c.event), S_OK);
    EXPECT_EQ(model.MicState(), kMicOff);
    EXPECT_EQ(center->disconnects, disconnects + 1);
    ASSERT_EQ(group->lessonQuits.size(), 1u);
    EXPECT_EQ(group->lessonQuits[0].room, kRoom);
    EXPECT_EQ(bool(group->lessonQuits[0].callback), c.withReplySink);
    EXPECT_EQ(LastPrompt(), QString::fromUtf16(c.prompt));
    EXPECT_NE(sink.Last(LectureEvent::kLeftLesson), nullptr);

    // Event 10 would log in on an open link; on the closed one it must not broadcast anything.
    sink.sent.clear();
    ASSERT_EQ(model.OnAudioCenterEvent(10), S_OK);
    EXPECT_TRUE(sink.sent.empty()) << "after the link closed, events do nothing";
  }
}

TEST_F(VoiceLink, NoSoundDeviceIsToldOncePerLinkAndTheLessonGoesOn) {
  Enter({.room = kRoom, .teacher = kTeacher, .teaching = 1, .users = {{kSelf, kRoleMember, kNotInLesson}}});
  const QString told = u"提示:找不到声音设备,无法收听和发言"_s;
  // The second round runs on the same model: the finding survives closing the link and is reset by
  // opening the next, so the prompt is due once more.
  for (int link = 0; link < 2; ++link) {
    SCOPED_TRACE(link);
    model.OpenVoiceLink(false);
    EXPECT_FALSE(model.SoundMissing()) << "a new link looks for the sound device again";
    sink.sent.clear();
    // The failed start of the sound, then every open after the login fails the same way.
    for (DWORD id : {15u, 10u, 15u, 15u}) ASSERT_EQ(model.OnAudioCenterEvent(id), S_OK);
    // Event 15 came before the login, so the prompt is first. The two later 15s add nothing, as
    // the user has been told.
    EXPECT_EQ(sink.Events(), (std::vector<DWORD>{LectureEvent::kPrompt, LectureEvent::kVoiceLoggedIn}));
    EXPECT_EQ(LastPrompt(), told);
    EXPECT_EQ(model.MicState(), kMicListening) << "the lesson goes on";
    EXPECT_TRUE(model.SoundMissing());
    model.CloseVoiceLink();
    EXPECT_TRUE(model.SoundMissing()) << "the last link's finding stays";
  }
  sink.sent.clear();
  ASSERT_EQ(model.OnAudioCenterEvent(15), S_OK);
  EXPECT_TRUE(sink.sent.empty()) << "nothing is told after the link closed";
}

TEST_F(VoiceLink, AFailedLoginOutsideAnyRoomOnlyClosesTheLink) {
  // SetUp inserted kRoom alone, so a move to room 0 fails. As in the tree's own tests, a failed
  // move still takes the member out of his old room; clearing the tree then removes the room as
  // well.
  ASSERT_TRUE(model.Tree().MoveMemberToRoom(0, kSelf) == false);
  model.Tree().Clear();
  model.OpenVoiceLink(false);
  // With the own user in no room there is no lesson to quit, so neither the request nor the prompt
  // seen for the same event in a room is expected.
  ASSERT_EQ(model.OnAudioCenterEvent(11), S_OK);
  EXPECT_EQ(model.MicState(), kMicOff);
  EXPECT_TRUE(group->lessonQuits.empty());
  EXPECT_TRUE(sink.sent.empty());
}

}  // namespace

namespace {

TEST(LectureModelLifetime, GoingAwayQuitsOnlyALessonTheOwnUserTakesPartIn) {
  struct Case {
    DWORD teacher;
    DWORD ownStatus;
    bool inRoom;
    size_t quits;
  };
  // Taking part means being the teacher or having a status other than kNotInLesson: the first two
  // rows meet one condition each, the third neither. The last row meets both, but the tree knows
  // no room of the own user, so nothing can be quit.
  const Case cases[] = {
      {kSelf, kNotInLesson, true, 1},
      {kTeacher, kListening, true, 1},
      {kTeacher, kNotInLesson, true, 0},
      {kSelf, kSpeaking, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quits);
    // The group lives outside the inner scope, because the quit is recorded while the model is
    // being destroyed and read afterwards.
    const auto group = testing_stubs::FakeGroup::Make(kGroup);
    {
      // Declared before the model, the sink is destroyed after it and can still take broadcasts
      // from the destructor.
      RecordingBroadcast sink;
      LectureLinks links;
      links.ownerId = kGroup;
      links.selfUin = kSelf;
      links.group = [&group] { return ComPtr<IGroup>(group.get()); };
      links.broadcast = &sink;
      LectureModel model(links);
      RoomInfo room;
      room.dwRoomId = kRoom;
      ASSERT_TRUE(model.Tree().InsertRoomNode(room));
      if (c.inRoom) {
        ASSERT_TRUE(model.Tree().MoveMemberToRoom(kRoom, kSelf));
      }
      ComPtr<IBaseData> reply;
      ASSERT_TRUE(BaseData::CreateData(reply.Put()));
      (void)reply->SetDword(u"dwRoomId", kRoom);
      (void)reply->SetDword(u"dwTeacherUin", c.teacher);
      ComPtr<IBaseArray> users;
      (void)reply->CreateArray(u"arrayRoomUserList", users.Put());
      ComPtr<IBaseData> own;
      (void)users->CreateData(own.Put());
      (void)own->SetDword(u"dwGroupMemUin", kSelf);
      (void)own->SetDword(u"dwRoomUserStatus", c.ownStatus);
      ASSERT_EQ(model.OnRoomLessonInfoReply(kOk, kGroup, reply.get()), S_OK);
    }
    // The inner scope has ended, so the destructor has run and its requests are complete.
    ASSERT_EQ(group->lessonQuits.size(), c.quits);
    if (c.quits) {
      EXPECT_EQ(group->lessonQuits[0].room, kRoom);
      EXPECT_FALSE(group->lessonQuits[0].callback) << "nobody is left to hear the reply";
    }
  }
}

}  // namespace
