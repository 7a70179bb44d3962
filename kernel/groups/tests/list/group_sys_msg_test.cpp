// Group system messages: administrator and creator changes, information sequence numbers,
// created groups, members leaving (a group that ends for the user leaves the list after its
// event), join requests and the room events that go with them.
#include <gtest/gtest.h>

#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "testing/login/fake_contact_info_service.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/groups_core.h"

namespace {

using namespace testing_login::groups;
using testing_login::FakeGroupService;

// Builds system messages by hand, passes them straight to the group list manager and checks the
// return code, the events and their order, and the state left behind. The fixture lists one group
// and waits until its details are in; notice() then makes each message and calls
// HandleGroupSysMsg. Events raised during the call can be compared as soon as it returns, while
// requests to the scripted service need the event loop to run first. Recorded events pile up in
// m_core, so a test that compares a whole list twice clears it in between.
constexpr DWORD kGroup = 4000;

class GroupSysMsgTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests use m_core and m_group
  // without checking them. The reply is queued before the calls that lead to the fetch, and seeing
  // owner 20003 proves that it has been taken in.
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    // The group of the list, fetched once: the user is an ordinary member, 20003 its owner.
    m_core.fake().queue(18, GroupCmd::kGetGroupInfo,
                        FakeGroupService::GroupInfoReply(kGroup, u"Club"_s, 5, {{20003, 2, 0}, {kSelf, 0, 0}}));
    ASSERT_EQ(m_core.groups()->UpdateGroupList(GroupsCore::List({GroupsCore::Entry(kGroup, u"Club"_s, 5)}).get()),
              S_OK);
    ASSERT_EQ(m_core.groups()->GetGroup(kGroup, m_group.Put()), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] {
      DWORD owner = 0;
      return SUCCEEDED(m_group->GetOwnerUin(&owner)) && owner == 20003;
    }));
    // Drops whatever loading the list raised, so that a test's first comparison sees its own
    // events alone.
    m_core.events().events.clear();
  }
  void TearDown() override { m_group.reset(); }

  // The defaults are written first and the caller's pairs after them, so a pair can replace a
  // default: {u"dwToUin", 30000} makes the message one for somebody else. The result is the
  // handler's own HRESULT.
  HRESULT notice(WORD command, std::initializer_list<std::pair<const char16_t*, DWORD>> dwords,
                 std::initializer_list<std::pair<const char16_t*, BYTE>> bytes = {},
                 std::initializer_list<std::pair<const char16_t*, QString>> texts = {}, DWORD group = kGroup) {
    ComPtr<IBaseData> data;
    (void)BaseData::CreateData(data.Put());
    data->SetWord(u"wCmd", command);
    data->SetDword(u"dwGroupId", group);
    data->SetDword(u"dwToUin", kSelf);
    for (const auto& [key, value] : dwords) data->SetDword(key, value);
    for (const auto& [key, value] : bytes) data->SetByte(key, value);
    for (const auto& [key, value] : texts) data->SetStr(key, BaseData::Wide(value));
    return m_core.groups()->HandleGroupSysMsg(command, data.get());
  }
  // Counts the fetches of whatever group, including those made in SetUp, so a caller compares with
  // an earlier value.
  int infoFetches() { return m_core.fake().count(18, GroupCmd::kGetGroupInfo); }
  using Ids = std::vector<std::pair<char, DWORD>>;

  GroupsCore m_core;
  ComPtr<IGroup> m_group;
};

TEST_F(GroupSysMsgTest, AdministratorChangesReloadStockQuestionsOnlyForTheUser) {
  ASSERT_EQ(notice(0xFF0B, {{u"dwAdminUin", 20002}}, {{u"cOpType", 1}}), S_OK);
  EXPECT_EQ(m_core.events().ids(), (Ids{{'g', GroupEvent::kAdminChanged}, {'r', RoomEvent::kAdminOrCreatorChanged}}));

  m_core.events().events.clear();
  ASSERT_EQ(notice(0xFF0B, {{u"dwAdminUin", kSelf}}, {{u"cOpType", 1}}), S_OK);
  EXPECT_EQ(m_core.events().ids(), (Ids{{'g', GroupEvent::kAdminChanged},
                                        {'s', GroupEvent::kAdminChanged},
                                        {'r', RoomEvent::kAdminOrCreatorChanged}}));
  // Index 1 is the 's' event in the g, s, r order checked just above.
  EXPECT_EQ(Str(m_core.events().events[1].data.get(), u"strGroupName"), u"Club"_s);
  BOOL admin = FALSE, owner = FALSE;
  ASSERT_EQ(m_group->GetSelfRole(&admin, &owner), S_OK);
  EXPECT_TRUE(admin);
  // Sub-commands 1 and 2 of 0x2460 are the question list and the question counts. They travel
  // through the sender, so the loop has to run until the fake service has seen them.
  ASSERT_TRUE(m_core.waitRequests(0x2460, 1, 1));
  ASSERT_TRUE(m_core.waitRequests(0x2460, 2, 1));

  EXPECT_EQ(notice(0xFF0B, {{u"dwAdminUin", kSelf}}), E_INVALIDARG);  // without "cOpType"
}

TEST_F(GroupSysMsgTest, CreatorTransferChangesTheOwnerBeforeTheEvents) {
  DWORD ownerAtEvent = 0;
  // The hook runs inside the notice() call, so it reads the owner as a sink would find it at that
  // moment. A result of 20003 would mean the events went out before the change, and 0 that no
  // group event came.
  m_core.events().onEvent = [&](const Events::Event& e) {
    if (e.kind == 'g') (void)m_group->GetOwnerUin(&ownerAtEvent);
  };
  ASSERT_EQ(notice(0xFF0B, {{u"dwAdminUin", kSelf}}, {{u"cOpType", 3}}), S_OK);
  EXPECT_EQ(ownerAtEvent, kSelf);
  ASSERT_EQ(m_core.events().ids(), (Ids{{'g', GroupEvent::kCreatorChanged},
                                        {'s', GroupEvent::kCreatorChanged},
                                        {'r', RoomEvent::kAdminOrCreatorChanged}}));
  EXPECT_EQ(Dword(m_core.events().events[1].data.get(), u"dwOldCreator"), 20003u);
  EXPECT_EQ(Dword(m_core.events().events[1].data.get(), u"dwNewCreator"), kSelf);
}

TEST_F(GroupSysMsgTest, InformationNoticeFetchesOnlyForANewerSequence) {
  const int before = infoFetches();
  ASSERT_EQ(notice(0xFF0E, {{u"dwGroupInfoSeq", 5}}), S_OK);
  // A request that must not happen cannot be waited for, so the loop runs for a while to let a
  // wrong one arrive. Sequence 5 equals the one the group was listed with; 6 is newer and brings
  // exactly the fetch awaited below.
  testing_support::runFor(50);
  EXPECT_EQ(infoFetches(), before);
  ASSERT_EQ(notice(0xFF0E, {{u"dwGroupInfoSeq", 6}}), S_OK);
  ASSERT_TRUE(m_core.waitRequests(18, GroupCmd::kGetGroupInfo, before + 1));
  // A group outside the list with no sequence is left alone.
  EXPECT_EQ(notice(0xFF0E, {}, {}, {}, 4100), S_FALSE);
}

TEST_F(GroupSysMsgTest, CreatedGroupIsAnnouncedOnlyToItsCreator) {
  // With the information requests left unanswered, no reply can add events or touch the list while
  // the test compares them.
  m_core.fake().setSilent(18, GroupCmd::kGetGroupInfo, true);
  ASSERT_EQ(notice(0xFF16, {{u"dwToUin", 30000}}, {}, {}, 4200), S_OK);
  EXPECT_TRUE(m_core.events().events.empty());
  // The message was for 30000, so no event went out, yet the information of group 4200 is still
  // requested. The group number travels in the toUin field of the request header.
  ASSERT_TRUE(testing_support::runUntil([&] {
    for (const auto& r : m_core.fake().requests(18, GroupCmd::kGetGroupInfo))
      if (r.header.toUin == 4200) return true;
    return false;
  }));
  // Here dwToUin keeps its default, the user, so the system message with id 1 is raised, and its
  // strGroupName is filled from strGroupNameEx.
  ASSERT_EQ(notice(0xFF16, {}, {}, {{u"strGroupNameEx", u"New"_s}}, 4201), S_OK);
  ASSERT_EQ(m_core.events().ids(), (Ids{{'s', 1}}));
  EXPECT_EQ(Str(m_core.events().events[0].data.get(), u"strGroupName"), u"New"_s);
  EXPECT_EQ(m_core.groupList(), std::vector<DWORD>{kGroup});  // nothing entered the list
}

TEST_F(GroupSysMsgTest, AGroupThatEndsLeavesTheListAfterItsEvent) {
  bool listedAtNotice = false;
  // Asks the manager about the group while the system message is being delivered; the list must
  // still hold it then, although it is empty once notice() has returned.
  m_core.events().onEvent = [&](const Events::Event& e) {
    if (e.kind == 's') listedAtNotice = m_core.groups()->IsGroupInList(kGroup) == S_OK;
  };
  ASSERT_EQ(notice(0xFF08, {{u"dwJoinMemUin", 20002}, {u"dwAdminUin", 20003}}, {{u"cOpType", 1}}), S_OK);
  EXPECT_TRUE(listedAtNotice);
  EXPECT_EQ(m_core.events().ids(), (Ids{{'s', 2}, {'g', GroupEvent::kLeftList}, {'r', RoomEvent::kMemberLeft}}));
  EXPECT_EQ(Dword(m_core.events().events[0].data.get(), u"dwCreatorUin"), 20003u);
  EXPECT_TRUE(m_core.groupList().empty());

  // An exit type nobody knows still reaches the room sinks, and is refused.
  m_core.events().events.clear();
  // The group has already left the list at this point, so this also covers an exit message for a
  // group that is no longer listed.
  EXPECT_EQ(notice(0xFF08, {{u"dwJoinMemUin", kSelf}}, {{u"cOpType", 9}}), E_FAIL);
  EXPECT_EQ(m_core.events().ids(), (Ids{{'r', RoomEvent::kSelfLeft}, {'r', RoomEvent::kMemberLeft}}));
}

TEST_F(GroupSysMsgTest, JoinRequestsReachOnlyAdministratorsAndNeverTheRequester) {
  // The user's own request: nothing at all.
  ASSERT_EQ(notice(0xFF09, {{u"dwJoinMemUin", kSelf}}, {{u"cGroupType", 1}}, {{u"strSysMsg", u"hi"_s}}), S_OK);
  EXPECT_TRUE(m_core.events().events.empty());
  // A stranger's request while the user is an ordinary member: the room event only.
  ASSERT_EQ(notice(0xFF09, {{u"dwJoinMemUin", 20009}}, {{u"cGroupType", 1}}, {{u"strSysMsg", u"hi"_s}}), S_OK);
  EXPECT_EQ(m_core.events().ids(), (Ids{{'r', RoomEvent::kMemberJoined}}));
}

TEST_F(GroupSysMsgTest, RequestsNamingTheSameStrangerWaitForOneNameRequest) {
  // The user has to be an administrator first, or the join requests below would raise room events
  // alone. Only then are name requests held back, and the events of the promotion cleared.
  ASSERT_EQ(notice(0xFF0B, {{u"dwAdminUin", kSelf}}, {{u"cOpType", 1}}), S_OK);
  m_core.fake().setSilent(17, 0, true);
  m_core.events().events.clear();
  for (const QString& text : {u"first"_s, u"second"_s})
    ASSERT_EQ(notice(0xFF09, {{u"dwJoinMemUin", 20009}}, {{u"cGroupType", 1}}, {{u"strSysMsg", text}}), S_OK);
  // The room events go out at once; the group events wait for the name.
  EXPECT_EQ(m_core.events().ids(), (Ids{{'r', RoomEvent::kMemberJoined}, {'r', RoomEvent::kMemberJoined}}));
  ASSERT_TRUE(m_core.waitRequests(17, 0, 1));
  m_core.events().events.clear();
  // Releases the held reply, which names 20009 as Zed. Both waiting requests are completed by it,
  // in the order in which they came: "first", then "second".
  m_core.fake().answerHeld(17, 0, testing_login::BasicInfoReply(0, {}, {{20009, 0, 1, u"Zed"_s, 0, 0}}));
  ASSERT_TRUE(testing_support::runUntil([&] { return m_core.events().events.size() >= 2; }));
  ASSERT_EQ(m_core.events().ids(), (Ids{{'s', 8}, {'s', 8}}));
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(Str(m_core.events().events[i].data.get(), u"strRequestNickName"), u"Zed"_s);
  EXPECT_EQ(Str(m_core.events().events[0].data.get(), u"strSysMsg"), u"first"_s);
  EXPECT_EQ(Str(m_core.events().events[1].data.get(), u"strSysMsg"), u"second"_s);
  EXPECT_EQ(m_core.fake().count(17, 0), 1);

  // Known now: a third request is announced at once.
  m_core.events().events.clear();
  ASSERT_EQ(notice(0xFF09, {{u"dwJoinMemUin", 20009}}, {{u"cGroupType", 1}}, {{u"strSysMsg", u"third"_s}}), S_OK);
  // With the name at hand the system message is raised within the call, ahead of the room event,
  // and the count of name requests stays at 1.
  EXPECT_EQ(m_core.events().ids(), (Ids{{'s', 8}, {'r', RoomEvent::kMemberJoined}}));
  EXPECT_EQ(m_core.fake().count(17, 0), 1);
}

}  // namespace
