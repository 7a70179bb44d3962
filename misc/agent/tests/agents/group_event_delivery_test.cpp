// Group events as Kernel fires them: the agent's group sink, registered at the core's
// extension point of the group event interface, hears the system messages and list events.
#include <gtest/gtest.h>

#include "agent_fakes.h"
#include "agents/group_msg_agent.h"
#include "kernel/groups/group_events.h"

namespace agents_test {
namespace {

TEST_F(AgentTest, FiredGroupEventsReachTheAgentThroughItsExtension) {
  SetPlatformTexts({{u"IDS_GROUP_ACCEPTJOIN_2"_s, u"$1<$MEMNAME$$>同意你加入群$2<$GNAME$$>"_s}});
  context->groupNames[4000] = u"Club"_s;
  const auto agent = sundrix::agents::CGroupMsgAgent::Make(context);
  ComPtr<IUnknown> sink;
  ASSERT_EQ(agent->GetExtension(uuidof<IGroupEventSink>(), GUID_NULL, nullptr, sink.Put()), S_OK);
  core.registerExtension(uuidof<IGroupEventSink>(), sink.get());

  const auto notice = NewData();
  notice->SetDword(u"dwGroupId", 4000);
  notice->SetDword(u"dwUserUin", 20002);
  notice->SetStr(u"strUserName", u"老张");
  GroupEvent::FireSysMsg(16, 4000, notice.get());
  ASSERT_EQ(route->routed.size(), 1u);
  EXPECT_EQ(ElementsOf(PackOf(route->routed[0].item.get()).get()).size(), 3u);
  EXPECT_EQ(Str(SubData(route->routed[0].item.get(), u"iMsgData").get(), u"strGroupName"), u"Club"_s);

  chains->add(u"group"_s, u"groupmsg"_s, u"4000"_s);
  GroupEvent::Fire(GroupEvent::kLeftList, 4000);
  EXPECT_EQ(chains->closed, std::vector<QString>{u"group/groupmsg/4000"_s});
}

}  // namespace
}  // namespace agents_test
