// Room request replies through the group's request manager: result codes and prompts of
// both reply groups, the success actions on the member records and the room list, and the
// event that follows the call-back (56 for a taken-over lesson, 126 otherwise; none without
// a waiting call-back).
#include <gtest/gtest.h>

#include "room_fixture.h"

namespace {

using namespace room_test;

// Drives room requests from the call on the group to the result in the call-back. A test queues
// the service's reply for a command, sends the request through run(), then checks the result code,
// the prompt field in the result data, the member records or room list, and the events raised.
// Replies must be queued before the request is sent. Events collect in m_core from one request to
// the next, so a test that compares them after several requests clears them first.
class RoomRepliesTest : public RoomTest {
 protected:
  // A lesson servers reply without servers.
  static QByteArray NoServers() {
    // The body is result code 0 followed by a zero word, which stands for an empty server list.
    QByteArray body = FakeGroupService::Result(0);
    FakeGroupService::PutWord(body, 0);
    return body;
  }
  // Sends the request and waits for its answer.
  void run(const std::function<HRESULT(IGroupRequestCallback*)>& send, Results* callback) {
    // A null callback is passed on as a null pointer, so the same helper covers requests that
    // nobody waits for.
    ASSERT_EQ(send(callback ? callback->keyed() : nullptr), S_OK);
    // Without a callback there is nothing to wait on here, and the caller has to poll for the
    // effect itself.
    if (callback) {
      ASSERT_TRUE(testing_support::runUntil([&] { return !callback->results.empty(); }));
    }
  }
  std::vector<std::pair<char, DWORD>> ids() const { return m_core.events().ids(); }
  using Ids = std::vector<std::pair<char, DWORD>>;
};

TEST_F(RoomRepliesTest, RefusedAddRoomNamesTheMissingRightWhateverTheCodeText) {
  // The reply carries a text of its own, yet the prompt expected below gives the fixed reason
  // about missing administrator rights and the room name taken from the settings.
  m_core.fake().queue(18, GroupCmd::kAdmAddRoom, FakeGroupService::Result(0x10004, u"server text"_s));
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetStr(u"strRoomName", u"Maths");
  const auto callback = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->AdmAddRoom(0, settings.get(), cb); }, callback.get());
  ASSERT_EQ(callback->codes(), std::vector<LONG>{GroupResult::FailedWithPrompt});
  IBaseData* result = callback->results.front().data.get();
  EXPECT_EQ(Str(result, u"@CallbackResult_strFailPrompt"), u"提示:创建子群(Maths)失败(原因:非管理员不能新建子群)"_s);
  EXPECT_EQ(result->IsType(u"dwRetCode", BVT_NONE), S_OK);  // group B passes no server code on
  EXPECT_EQ(callback->results.front().key, kGroup);
  ASSERT_EQ(ids(), (Ids{{'r', RoomEvent::kPrompt}}));
  // The event hands out the very object the callback received, not a copy, so a sink sees the same
  // prompt field.
  EXPECT_EQ(m_core.events().events.front().data.get(), result);
  // The refusal brings no room id, so a room added by mistake could show up under id 0.
  EXPECT_FALSE(hasRoom(0));
}

TEST_F(RoomRepliesTest, JoiningALessonPromptsOnSuccessAndOnFailure) {
  m_core.fake().queue(18, GroupCmd::kJoinLesson, NoServers());
  m_core.fake().queue(18, GroupCmd::kQuitLesson, FakeGroupService::Result(0x10001));
  const auto joined = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->JoinLesson(3, cb); }, joined.get());
  EXPECT_EQ(joined->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(Str(joined->results.front().data.get(), u"@CallbackResult_strFailPrompt"), u"提示:加入听课成功"_s);
  // The id comes from the request, as the reply holds only the code and the empty server list. The
  // user's record is still in room 1, and attendance changes all the same.
  EXPECT_EQ(Dword(joined->results.front().data.get(), u"dwRoomId"), 3u);
  EXPECT_EQ(lesson(kSelf), 1u);

  const auto refused = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->QuitLesson(3, cb); }, refused.get());
  EXPECT_EQ(refused->codes(), std::vector<LONG>{GroupResult::FailedWithPrompt});
  // Only the start is compared, which leaves the wording of the reason for code 0x10001 open.
  EXPECT_TRUE(Str(refused->results.front().data.get(), u"@CallbackResult_strFailPrompt")
                  .startsWith(u"提示:退出听课失败(原因:"_s));
  EXPECT_EQ(lesson(kSelf), 1u);  // a refusal changes nothing
}

TEST_F(RoomRepliesTest, ServerTextRepliesKeepMinusThreeAndTakeOverRaisesItsOwnEvent) {
  // Both commands get the same refusal, code 7 with "busy", to show that they treat it
  // differently: the size request builds a prompt from 320*240, the text and the code, while the
  // on/off request leaves the prompt field unset.
  m_core.fake().queue(18, GroupCmd::kVideoSizeNotify, FakeGroupService::Result(7, u"busy"_s));
  m_core.fake().queue(18, GroupCmd::kVideoOnOffNotify, FakeGroupService::Result(7, u"busy"_s));
  const auto size = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->VideoSizeNotify(3, 1, 320, 240, cb); }, size.get());
  EXPECT_EQ(size->codes(), std::vector<LONG>{GroupResult::Failed});
  EXPECT_EQ(Str(size->results.front().data.get(), u"@CallbackResult_strFailPrompt"),
            u"提示:设置视频大小(320*240)失败（原因:busy, code:7）"_s);
  EXPECT_EQ(Dword(size->results.front().data.get(), u"dwRetCode"), 7u);

  const auto onOff = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->VideoOnOffNotify(3, 1, 1, 320, 240, cb); }, onOff.get());
  EXPECT_EQ(onOff->codes(), std::vector<LONG>{GroupResult::Failed});
  EXPECT_EQ(onOff->results.front().data->IsType(u"@CallbackResult_strFailPrompt", BVT_NONE), S_OK);

  const auto takeOver = Results::Make();
  // The two refusals above raised events of their own; clearing them leaves the take-over event
  // alone in the list.
  m_core.events().events.clear();
  run([&](IGroupRequestCallback* cb) { return m_group->AdmTakeOverLesson(3, cb); }, takeOver.get());
  EXPECT_EQ(takeOver->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(ids(), (Ids{{'r', RoomEvent::kLessonTakenOver}}));
}

TEST_F(RoomRepliesTest, UnknownMicrophoneControlFailsWithAnEmptyPrompt) {
  QByteArray refused = FakeGroupService::Result(9);
  FakeGroupService::PutWord(refused, 0);  // the speaker time follows whatever the code
  m_core.fake().queue(18, GroupCmd::kAdmCtrlMic, refused);
  const auto callback = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->AdmCtrlMic(3, 5, cb); }, callback.get());
  EXPECT_EQ(callback->codes(), std::vector<LONG>{GroupResult::FailedWithPrompt});
  // The field exists as a string although it is empty, unlike the on/off refusal, where its type
  // is BVT_NONE.
  EXPECT_EQ(callback->results.front().data->IsType(u"@CallbackResult_strFailPrompt", BVT_STR), S_OK);
  EXPECT_TRUE(Str(callback->results.front().data.get(), u"@CallbackResult_strFailPrompt").isEmpty());
}

TEST_F(RoomRepliesTest, WithoutACallBackTheActionStillHappensButNoEventIsRaised) {
  QByteArray added = FakeGroupService::Result(0);
  // The id of the new room follows the result code in the reply, so the room is listed as 12
  // whatever the request passed.
  FakeGroupService::PutDword(added, 12);
  m_core.fake().queue(18, GroupCmd::kAdmAddRoom, added);
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetStr(u"strRoomName", u"Twelve");
  ASSERT_EQ(m_group->AdmAddRoom(0, settings.get(), nullptr), S_OK);
  // With no callback to signal completion, the room list is polled until the reply has been
  // applied.
  ASSERT_TRUE(testing_support::runUntil([&] { return hasRoom(12); }));
  EXPECT_TRUE(ids().empty());

  // Entering a room moves the user and ends the user's lesson.
  m_core.fake().queue(18, GroupCmd::kJoinLesson, NoServers());
  const auto joined = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->JoinLesson(1, cb); }, joined.get());
  ASSERT_EQ(lesson(kSelf), 1u);
  // The fetch that entering a room sets off stays unanswered, so the room and lesson values
  // checked below come from the enter action and not from a fresh information reply.
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  // SetUp has already caused a fetch, so the count is taken before entering and one more request
  // is expected at the end.
  const int fetches = m_core.fake().count(18, GroupCmd::kGetGroupInfo);
  const auto entered = Results::Make();
  run([&](IGroupRequestCallback* cb) { return m_group->UserEnterRoom(0, 12, u"pw", cb); }, entered.get());
  EXPECT_EQ(entered->codes(), std::vector<LONG>{GroupResult::Success});
  EXPECT_EQ(room(kSelf), 12u);
  EXPECT_EQ(lesson(kSelf), 0u);
  // and the group's information is fetched again.
  EXPECT_TRUE(m_core.waitRequests(18, GroupCmd::kGetGroupInfo, fetches + 1));
}

}  // namespace
