// Group system messages as the server sends them: a notice the fake service pushes passes
// Kernel's push receiver, group message router and group manager, reaches the group message
// agent through its sink and comes out as a routed system item with the notice text. Kernel
// answers the agent's questions (the user, the group's name); only the route centre is a fake.
#include <gtest/gtest.h>

#include "agent_fakes.h"
#include "agents/group_msg_agent.h"
#include "interfaces/group.h"
#include "kernel/groups/group_cmd.h"
#include "testing/event_loop.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/groups_core.h"

namespace agents_test {
namespace {

using testing_login::FakeGroupService;
using testing_login::groups::GroupsCore;

constexpr DWORD kClub = 4000;
constexpr WORD kAdminChangedPush = 0xFF0B;
constexpr BYTE kGroupTypeGroup = 1;
constexpr BYTE kAdminSet = 1;

// The body of an administrator change: group type, operation, the member concerned.
QByteArray AdminChanged(BYTE operation, DWORD member) {
  QByteArray body;
  body.append(char(kGroupTypeGroup));
  body.append(char(operation));
  FakeGroupService::PutDword(body, member);
  return body;
}

QString TextOf(IIMMsgPack* pack) {
  QString text;
  for (const Element& element : ElementsOf(pack)) text += element.text;
  return text;
}

class GroupNoticePushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    // The group of the list, fetched once: the user and 20002 are ordinary members, 20003 its
    // owner.
    m_core.fake().queue(18, GroupCmd::kGetGroupInfo,
                        FakeGroupService::GroupInfoReply(
                            kClub, u"Club"_s, 5, {{20003, 2, 0}, {testing_login::groups::kSelf, 0, 0}, {20002, 0, 0}}));
    ASSERT_EQ(m_core.groups()->UpdateGroupList(GroupsCore::List({GroupsCore::Entry(kClub, u"Club"_s, 5)}).get()), S_OK);
    ComPtr<IGroup> group;
    ASSERT_EQ(m_core.groups()->GetGroup(kClub, group.Put()), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] {
      DWORD owner = 0;
      return SUCCEEDED(group->GetOwnerUin(&owner)) && owner == 20003;
    }));

    m_services.add(uuidof<IIMDataRouteCenter>(), static_cast<IIMDataRouteCenter*>(m_route.get()));
    ComPtr<IUnknown> sink;
    ASSERT_EQ(m_agent->GetExtension(uuidof<IGroupEventSink>(), GUID_NULL, nullptr, sink.Put()), S_OK);
    m_core.registerSink(uuidof<IGroupEventSink>(), sink.get());
    // Both texts are there, so that a notice about another member would show as well.
    SetPlatformTexts({{u"IDS_GROUP_ADMINCHANGEa"_s, u"你成为了群$2<$GNAME$$>的管理员"_s},
                      {u"IDS_GROUP_ADMINCHANGEb"_s, u"$1<$MEMNAME$$>成为了群$2<$GNAME$$>的管理员"_s}});
  }

  GroupsCore m_core{GroupsCore::Pushes::Received};
  ServiceTable m_services;
  ComPtr<FakeRoute> m_route = FakeRoute::Make();
  // The route centre from the table; everything else from the platform core.
  std::shared_ptr<sundrix::agents::AgentContext> m_context =
      std::make_shared<sundrix::agents::AgentContext>([this](REFIID riid, void** out) -> HRESULT {
        if (SUCCEEDED(m_services.source()(riid, out))) return S_OK;
        return sundrix::LookUpService(riid, out);
      });
  ComPtr<sundrix::agents::CGroupMsgAgent> m_agent = sundrix::agents::CGroupMsgAgent::Make(m_context);
};

TEST_F(GroupNoticePushTest, TheUsersPromotionArrivesAsARoutedSystemNotice) {
  // Another member's promotion changes the group but is no notice for the user; the user's own
  // is, named after the group Kernel keeps.
  ASSERT_TRUE(m_core.pushGroupNotice(kAdminChangedPush, kClub, 1, AdminChanged(kAdminSet, 20002)));
  ASSERT_TRUE(
      m_core.pushGroupNotice(kAdminChangedPush, kClub, 2, AdminChanged(kAdminSet, testing_login::groups::kSelf)));
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_route->routed.empty(); }));

  ASSERT_EQ(m_route->routed.size(), 1u);
  const FakeRoute::Routed& routed = m_route->routed[0];
  EXPECT_EQ(routed.route, u"system"_s);
  IBaseData* item = routed.item.get();
  EXPECT_EQ(Str(item, u"maintype"), u"system"_s);
  EXPECT_EQ(Str(item, u"subtype"), u"4"_s);
  EXPECT_EQ(Str(item, u"key"), u"10000"_s);
  EXPECT_EQ(TextOf(PackOf(item).get()), u"你成为了群Club的管理员"_s);
  const ComPtr<IBaseData> record = SubData(item, u"iMsgData");
  EXPECT_EQ(testing_login::groups::Dword(record.get(), u"dwMemUin"), testing_login::groups::kSelf);
  EXPECT_EQ(Str(record.get(), u"strGroupName"), u"Club"_s);
  EXPECT_EQ(FlagsOf(routed.behaviour.get()), u"0000"_s);

  BOOL admin = FALSE, owner = FALSE;
  ComPtr<IGroup> group;
  ASSERT_EQ(m_core.groups()->GetGroup(kClub, group.Put()), S_OK);
  ASSERT_EQ(group->GetMemberRole(20002, &admin, &owner), S_OK);
  EXPECT_TRUE(admin);
}

}  // namespace
}  // namespace agents_test
