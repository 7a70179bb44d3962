// Room notices: the member records and the room list change on the side of the events the
// notices call for, the events reach the sinks in order (the notice, then the prompt on the
// same object), the prompts are composed from names and values, and a notice for a group
// outside the list changes nothing.
#include <gtest/gtest.h>

#include "kernel/groups/room_state.h"
#include "room_fixture.h"

namespace {

using namespace room_test;

// A notice as the group message router hands it over.
ComPtr<IBaseData> Notice(WORD command, DWORD group, std::initializer_list<std::pair<const char16_t*, DWORD>> dwords,
                         std::initializer_list<std::pair<const char16_t*, BYTE>> bytes = {},
                         std::initializer_list<std::pair<const char16_t*, QString>> texts = {}) {
  ComPtr<IBaseData> notice;
  (void)BaseData::CreateData(notice.Put());
  notice->SetWord(u"wCmd", command);
  notice->SetDword(u"dwGroupId", group);
  notice->SetDword(u"dwToUin", kSelf);
  for (const auto& [key, value] : dwords) notice->SetDword(key, value);
  for (const auto& [key, value] : bytes) notice->SetByte(key, value);
  for (const auto& [key, value] : texts) notice->SetStr(key, BaseData::Wide(value));
  return notice;
}

void AddQueue(IBaseData* notice, std::initializer_list<DWORD> uins) {
  ComPtr<IBaseArray> queue;
  (void)notice->CreateArray(u"arrayMicOrderUserList", queue.Put());
  for (DWORD uin : uins) {
    ComPtr<IBaseData> entry;
    (void)queue->CreateData(entry.Put());
    entry->SetDword(u"dwGroupMemUin", uin);
  }
}

class RoomNoticesTest : public RoomTest {
 protected:
  HRESULT handle(const ComPtr<IBaseData>& notice) {
    WORD command = 0;
    (void)notice->GetWord(u"wCmd", &command);
    return m_core.groups()->HandleGroupSysMsg(command, notice.get());
  }
  std::vector<std::pair<char, DWORD>> ids() const { return m_core.events().ids(); }
  QString promptOf(std::size_t index) const { return m_core.events().events.at(index).prompt; }
  using Ids = std::vector<std::pair<char, DWORD>>;
};

TEST_F(RoomNoticesTest, LessonNoticesChangeAttendanceBeforeTheirEvents) {
  std::vector<DWORD> seen;
  m_core.events().onEvent = [&](const Events::Event& e) {
    if (e.id == 0xFF35 || e.id == 0xFF41 || e.id == 0xFF3B) seen.push_back(lesson(20002) * 10 + lesson(kSelf));
  };
  // Another member joins: only that member's record changes.
  ASSERT_EQ(handle(Notice(0xFF35, kGroup, {{u"dwGroupMemUin", 20002}, {u"dwRoomId", 1}})), S_OK);
  // The user joins through a notice as well, then a lesson of another room ends.
  ASSERT_EQ(handle(Notice(0xFF35, kGroup, {{u"dwGroupMemUin", kSelf}, {u"dwRoomId", 1}})), S_OK);
  ASSERT_EQ(handle(Notice(0xFF3B, kGroup, {{u"dwGroupMemUin", 20003}, {u"dwRoomId", 9}, {u"dwOperatorId", 20003}})),
            S_OK);
  ASSERT_EQ(handle(Notice(0xFF41, kGroup, {{u"dwGroupMemUin", 20002}, {u"dwRoomId", 1}})), S_OK);
  EXPECT_EQ(seen, (std::vector<DWORD>{10, 11, 10, 0}));
  EXPECT_EQ(ids(), (Ids{{'r', 0xFF35}, {'r', 0xFF35}, {'r', 0xFF3B}, {'r', RoomEvent::kPrompt}, {'r', 0xFF41}}));
  EXPECT_EQ(promptOf(3), u"通知:20003(20003)结束课堂"_s);
  // The prompt travels on the notice itself.
  EXPECT_EQ(m_core.events().events[2].data.get(), m_core.events().events[3].data.get());
}

TEST_F(RoomNoticesTest, RoomsOfMembersAndTheRoomListChangeAfterTheirEvents) {
  std::vector<DWORD> roomAtEvent;
  std::vector<bool> listedAtEvent;
  m_core.events().onEvent = [&](const Events::Event& e) {
    roomAtEvent.push_back(room(kSelf));
    listedAtEvent.push_back(hasRoom(7));
  };
  // The user is sent to room 7 by 20003: the notice, the prompt, then the move.
  ASSERT_EQ(handle(Notice(0xFF40, kGroup, {{u"dwGroupMemUin", kSelf}, {u"dwRoomId", 7}, {u"dwOperatorId", 20003}}, {},
                          {{u"strRoomName", u"Seven"_s}})),
            S_OK);
  EXPECT_EQ(ids(), (Ids{{'r', 0xFF40}, {'r', RoomEvent::kPrompt}}));
  EXPECT_EQ(promptOf(1), u"通知：您已经被管理员（20003）派遣到Seven子群"_s);
  EXPECT_EQ(roomAtEvent, (std::vector<DWORD>{1, 1}));
  EXPECT_EQ(room(kSelf), 7u);

  // Another member moved: no prompt.
  ASSERT_EQ(handle(Notice(0xFF40, kGroup, {{u"dwGroupMemUin", 20002}, {u"dwRoomId", 7}, {u"dwOperatorId", 20003}})),
            S_OK);
  EXPECT_EQ(ids().back(), (std::pair<char, DWORD>{'r', 0xFF40}));
  EXPECT_EQ(room(20002), 7u);

  // A room is added, changed and removed; each event comes before the list changes.
  m_core.events().events.clear();
  listedAtEvent.clear();
  ASSERT_EQ(handle(Notice(0xFF42, kGroup, {{u"dwRoomId", 7}, {u"dwOperatorId", 20003}}, {{u"btMicMode", 1}},
                          {{u"strRoomName", u"Seven"_s}})),
            S_OK);
  EXPECT_TRUE(hasRoom(7));
  ASSERT_EQ(handle(Notice(0xFF43, kGroup, {{u"dwRoomId", 7}}, {}, {{u"strRoomName", u"Renamed"_s}})), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_EQ(m_group->GetRoom(7, record.Put()), S_OK);
  EXPECT_EQ(Str(record.get(), u"strRoomName"), u"Renamed"_s);
  ASSERT_EQ(handle(Notice(0xFF3C, kGroup, {{u"dwRoomId", 7}})), S_OK);
  EXPECT_FALSE(hasRoom(7));
  EXPECT_EQ(listedAtEvent, (std::vector<bool>{false, true, true}));
}

TEST_F(RoomNoticesTest, MicrophonePromptsFollowModesQueuesAndControlTypes) {
  struct Case {
    ComPtr<IBaseData> notice;
    QString prompt;
  };
  const auto queue = [](std::initializer_list<DWORD> uins) {
    auto notice = Notice(0xFF3A, kGroup, {{u"dwGroupMemUin", 20002}});
    AddQueue(notice.get(), uins);
    return notice;
  };
  const std::vector<Case> cases = {
      {Notice(0xFF3F, kGroup, {{u"dwOperatorId", 20003}}, {{u"btMicMode", RoomState::kMicQueueMode}}),
       u"通知:管理员20003(20003)设置为麦序模式"_s},
      {Notice(0xFF3F, kGroup, {{u"dwOperatorId", 20003}}, {{u"btMicMode", RoomState::kChairmanMode}}),
       u"通知:管理员20003(20003)设置为主席模式"_s},
      {queue({20004, 20005}), u"通知:用户20004(20004)排到首位麦序，请发言"_s},
      {queue({}), u"通知:用户20002(20002)发言结束"_s},
      {Notice(0xFF37, kGroup, {{u"dwOperatorId", 20002}}, {{u"btUpdownMicType", RoomState::kPutMicDown}}),
       u"通知:20002(20002)下麦"_s},
      {Notice(0xFF37, kGroup, {{u"dwOperatorId", 20002}}, {{u"btUpdownMicType", RoomState::kGrabMic}}),
       u"通知:20002(20002)抢麦"_s},
      {Notice(0xFF39, kGroup, {{u"dwOperatorId", 20003}}, {{u"btCtlMicOperType", RoomState::kHoldMic}}),
       u"通知:管理员20003(20003)控麦，首位麦序上的人暂时不能说话"_s},
      {Notice(0xFF39, kGroup, {{u"dwOperatorId", 20003}}, {{u"btCtlMicOperType", 5}}), QString()},
      {Notice(0xFF36, kGroup, {{u"dwGroupMemUin", 20002}}, {{u"btQuestionType", RoomState::kRaiseHand}}),
       u"通知:20002（20002）举手提问"_s},
      {Notice(0xFF3D, kGroup, {{u"dwGroupMemUin", 20002}, {u"dwOperatorId", 20003}}),
       u"通知:老师20003(20003)同意20002(20002)提问, 请说话"_s},
      {Notice(0xFF46, kGroup, {{u"dwOperatorId", 20003}}, {{u"btOnOffFlag", 2}}),
       u"通知:管理员20003(20003)关闭了视频,"_s},
  };
  for (const Case& c : cases) {
    m_core.events().events.clear();
    ASSERT_EQ(handle(c.notice), S_OK);
    WORD command = 0;
    (void)c.notice->GetWord(u"wCmd", &command);
    // The notice first, then the prompt (raised even when empty).
    ASSERT_EQ(ids(), (Ids{{'r', command}, {'r', RoomEvent::kPrompt}})) << std::hex << command;
    EXPECT_EQ(promptOf(1), c.prompt) << std::hex << command;
  }
  // Kinds without a prompt raise the notice alone.
  for (WORD command : {WORD(0xFF34), WORD(0xFF47), WORD(0xFF48)}) {
    m_core.events().events.clear();
    ASSERT_EQ(handle(Notice(command, kGroup, {{u"dwOperatorId", 20003}})), S_OK);
    EXPECT_EQ(ids(), (Ids{{'r', command}}));
  }
}

TEST_F(RoomNoticesTest, ANoticeForAGroupOutsideTheListOnlyRaisesItsEvents) {
  ASSERT_EQ(handle(Notice(0xFF42, 6000, {{u"dwRoomId", 3}})), S_OK);
  ASSERT_EQ(handle(Notice(0xFF35, 6000, {{u"dwGroupMemUin", 20002}})), S_OK);
  EXPECT_EQ(ids(), (Ids{{'r', 0xFF42}, {'r', 0xFF35}}));
  EXPECT_EQ(m_core.events().events.front().group, 6000u);
  EXPECT_EQ(m_core.groupList(), std::vector<DWORD>{kGroup});
  EXPECT_EQ(lesson(20002), 0u);
  EXPECT_EQ(m_core.groups()->HandleGroupSysMsg(0xFF35, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_core.groups()->HandleGroupSysMsg(0xFF44, Notice(0xFF44, kGroup, {}).get()), S_OK);
}

}  // namespace
