// The group system message service.
#include <gtest/gtest.h>

#include "agent_fakes.h"
#include "agents/group_sys_msg.h"

namespace agents_test {
namespace {

using namespace sundrix::agents;

class GroupSysMsgTest : public AgentTest {
 protected:
  ComPtr<CDORGroupSysMsg> service = CDORGroupSysMsg::Make(context);
};

TEST_F(GroupSysMsgTest, DeliveryHandsTheItemsFactsToTheLectureNotice) {
  const auto item = NewData();
  const auto facts = NewData();
  facts->SetDword(u"dwGroupId", 3000000000u);
  item->SetData(u"iMsgData", facts.get());
  EXPECT_EQ(service->DeliverGroupSysMsg(item.get()), S_OK);
  ASSERT_EQ(homedeck->lectures.size(), 1u);
  EXPECT_EQ(homedeck->lectures[0].first, 3000000000u);
  EXPECT_EQ(homedeck->lectures[0].second->Compare(facts.get()), S_OK);

  // Nothing to show without facts; nothing to show on without the main window.
  EXPECT_EQ(service->DeliverGroupSysMsg(NewData().get()), S_OK);
  EXPECT_EQ(service->DeliverGroupSysMsg(nullptr), S_OK);
  services.remove(uuidof<IHomedeckMgr>());
  EXPECT_EQ(service->DeliverGroupSysMsg(item.get()), S_OK);
  EXPECT_EQ(homedeck->lectures.size(), 1u);
}

}  // namespace
}  // namespace agents_test
