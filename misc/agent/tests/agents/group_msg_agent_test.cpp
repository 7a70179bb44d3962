// The group message agent: group and discussion messages routed with presets by receive mode
// and waiting chains, chains emptied when a group or discussion leaves the list, and group
// system messages built, stored and routed, at once or after the group's card arrives.
#include <gtest/gtest.h>

#include "agent_fakes.h"
#include "agents/group_msg_agent.h"

namespace agents_test {
namespace {

using sundrix::agents::CGroupMsgAgent;

// Larger than 2147483647, so a signed conversion on the way to the item's key would come out
// negative and fail the comparison with 4000000000.
constexpr DWORD kDiscussion = 4000000000u;

// Drives the agent through the sinks it hands out and reads the outcome from the fakes of the base
// fixture: routed items, saved packs, closed chains and requests for group cards.
class GroupAgentTest : public AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    // Acceptance notices (type 16) load the first text. For type 12 the second text is for another
    // member who was added and the third for the user's own admission.
    SetPlatformTexts({{u"IDS_GROUP_ACCEPTJOIN_2"_s, u"$1<$MEMNAME$$>同意你加入群$2<$GNAME$$>"_s},
                      {u"IDS_GROUP_SYSTEM_ADD_1"_s, u"$1<$MEMNAME$$>加入了群$2<$GNAME$$>"_s},
                      {u"IDS_GROUP_NEWMEMBER_INVITE_2"_s, u"你已加入群$2<$GNAME$$>"_s}});
  }
  // Asks the agent anew on each call, so it needs a live agent. A failed request is reported but
  // does not stop the test, and the result may then be null.
  template <typename Sink>
  ComPtr<Sink> sink() {
    ComPtr<IUnknown> provider;
    EXPECT_EQ(agent->GetExtension(uuidof<Sink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
    return provider.As<Sink>();
  }
  // A batch of messages from the senders, each with its own pack.
  ComPtr<IBaseArray> batch(std::initializer_list<DWORD> senders, bool discussion = false) {
    // CreateData makes each element inside the array, so the fields set on it afterwards are part
    // of the batch that is returned.
    ComPtr<IBaseArray> messages;
    (void)BaseData::CreateArray(messages.Put());
    for (DWORD sender : senders) {
      ComPtr<IBaseData> element;
      (void)messages->CreateData(element.Put());
      element->SetUnknown(u"msgPack", uuidof<IIMMsgPack>(), NewPack().get());
      element->SetDword(u"dwSendUin", sender);
      element->SetDword(u"dwMsgTime", 1700000000);
      // A discussion element has one field more than a group element: besides the pack it carries
      // four values against three, which the counts of the routed records below rely on.
      if (discussion) {
        element->SetDword(u"dwDiscUin", kDiscussion);
        element->SetByte(u"cDiscType", 1);
      } else {
        element->SetByte(u"cGroupType", 1);
      }
    }
    return messages;
  }
  // Lists the senders in routing order, read from each item's iMsgData record. A record without a
  // sender shows as 0, so a lost field fails the comparison.
  std::vector<DWORD> routedSenders() const {
    std::vector<DWORD> out;
    for (const auto& r : route->routed) {
      DWORD sender = 0;
      (void)SubData(r.item.get(), u"iMsgData")->GetDword(u"dwSendUin", &sender);
      out.push_back(sender);
    }
    return out;
  }
  // The event names kGroup whatever the notice holds, and the notice may be null to test the
  // refusal.
  HRESULT sysMsg(LONG type, IBaseData* notice) {
    return sink<IGroupEventSink>()->OnGroupSysMsgEvent(type, kGroup, notice);
  }
  // The default group name differs from the one in the group list (股友会) and the one on the card
  // (名片里的名字), so the name in a routed record tells which source it came from. User 0 serves
  // notices whose person is in dwMemberUin.
  static ComPtr<IBaseData> acceptNotice(DWORD user, const QString& groupName = u"通知里的名字"_s) {
    auto notice = NewData();
    notice->SetDword(u"dwGroupId", kGroup);
    notice->SetDword(u"dwUserUin", user);
    notice->SetStr(u"strUserName", u"老张");
    notice->SetStr(u"strGroupName", BaseData::Wide(groupName));
    return notice;
  }

  // Built from the base fixture's context, which exists before this member is initialised. The
  // last test resets it to see what the sinks do without their agent.
  ComPtr<CGroupMsgAgent> agent = CGroupMsgAgent::Make(context);
};

TEST_F(GroupAgentTest, HandsOutGroupAndDiscussionSinksOnly) {
  EXPECT_TRUE(sink<IGroupEventSink>());
  EXPECT_TRUE(sink<IDiscussEventSink>());
  ComPtr<IUnknown> other;
  // An interface the agent does not serve is answered with E_FAIL, even one that belongs to
  // messages, such as IBuddyMsgExtension.
  EXPECT_EQ(agent->GetExtension(uuidof<IKeyedCallbackSink2>(), GUID_NULL, nullptr, other.Put()), E_FAIL);
  EXPECT_EQ(agent->GetExtension(uuidof<IBuddyMsgExtension>(), GUID_NULL, nullptr, other.Put()), E_FAIL);
}

// Each case sends the same two messages, so the routed count is 2 or 0, and both items must carry
// the flags of the row.
TEST_F(GroupAgentTest, GroupMessagePresetsByReceiveModeAndWaitingChain) {
  struct Case {
    BYTE mode;
    bool chainWaits;
    size_t routed;
    QString flags;  // tip sound tray dispose
  };
  // Modes 0 and 1 turn on the sound once a chain of this group waits, giving 0100, and mode 0
  // without one gives 0000. Mode 255 without a chain acts like mode 0. Mode 2 routes nothing,
  // chain or not. Mode 4 sets tip, sound and tray in both cases.
  const Case cases[] = {
      {0, false, 2, u"0000"_s}, {0, true, 2, u"0100"_s}, {1, true, 2, u"0100"_s},  {255, false, 2, u"0000"_s},
      {2, false, 0, {}},        {2, true, 0, {}},        {4, false, 2, u"1110"_s}, {4, true, 2, u"1110"_s},
  };
  for (const Case& c : cases) {
    // The fakes collect over the whole test, so both lists are emptied for each case; otherwise
    // the counts would add up and an earlier chain would still wait.
    route->routed.clear();
    chains->chains.clear();
    // A chain of another main type or group does not count.
    chains->add(u"discuss"_s, u"discussmsg"_s, QString::number(kGroup));
    chains->add(u"group"_s, u"groupmsg"_s, u"1"_s);
    if (c.chainWaits) chains->add(u"group"_s, u"groupmsg"_s, QString::number(kGroup));
    context->groupModes[kGroup] = c.mode;
    EXPECT_EQ(sink<IGroupEventSink>()->OnGroupMessages(kGroup, batch({1, 2}).get()), S_OK);
    ASSERT_EQ(route->routed.size(), c.routed) << int(c.mode) << c.chainWaits;
    for (const auto& r : route->routed) {
      EXPECT_EQ(r.route, u"group"_s);
      // The key is the group's number as unsigned decimal text, the same form in which the waiting
      // chain was added above.
      EXPECT_EQ(Str(r.item.get(), u"key"), u"3000000000"_s);
      EXPECT_EQ(Str(r.item.get(), u"maintype"), u"group"_s);
      EXPECT_EQ(Str(r.item.get(), u"subtype"), u"groupmsg"_s);
      EXPECT_TRUE(PackOf(r.item.get()));
      EXPECT_EQ(FlagsOf(r.behaviour.get()), c.flags) << int(c.mode) << c.chainWaits;
    }
  }
}

TEST_F(GroupAgentTest, ShieldedSendersAreSkippedWithinTheBatch) {
  context->groupModes[kGroup] = 0;
  // Shielding is kept per group: sender 2 is shielded in this group and drops out, while sender 3
  // has an entry under group 1 and still gets through.
  settings->shielded[kGroup] = {2};
  settings->shielded[1] = {3};  // shielded in another group only
  ASSERT_EQ(sink<IGroupEventSink>()->OnGroupMessages(kGroup, batch({1, 2, 3}).get()), S_OK);
  EXPECT_EQ(routedSenders(), (std::vector<DWORD>{1, 3}));
  const auto facts = SubData(route->routed[0].item.get(), u"iMsgData");
  // The batch element had four fields. The pack is not among the counted ones, because it goes on
  // the routed item itself and not into this record.
  INT count = 0;
  (void)facts->GetCount(&count);
  EXPECT_EQ(count, 3);  // cGroupType, dwSendUin, dwMsgTime
  EXPECT_EQ(facts->IsType(u"dwMsgTime", BVT_DWORD), S_OK);

  EXPECT_EQ(sink<IGroupEventSink>()->OnGroupMessages(kGroup, nullptr), E_INVALIDARG);
  // Without the settings service nobody counts as shielded, so sender 2, who was skipped above, is
  // now routed as well.
  services.remove(uuidof<IHomedeckSetting>());
  // Two items are still there from the first batch; without this the list would read 1, 3, 1, 2,
  // 3.
  route->routed.clear();
  ASSERT_EQ(sink<IGroupEventSink>()->OnGroupMessages(kGroup, batch({1, 2, 3}).get()), S_OK);
  EXPECT_EQ(routedSenders(), (std::vector<DWORD>{1, 2, 3}));
}

TEST_F(GroupAgentTest, DiscussionMessagePresetsByReceiveMode) {
  // The empty string marks a mode that routes nothing, here mode 2. Mode 3 sets tip, sound and
  // tray; modes 0 and 1 set no flag.
  const std::pair<DWORD, QString> cases[] = {{0, u"0000"_s}, {1, u"0000"_s}, {3, u"1110"_s}, {2, QString()}};
  // For a group a waiting chain would turn 0000 into 0100. Here one waits during every case, and
  // modes 0 and 1 must still give 0000.
  chains->add(u"discuss"_s, u"discussmsg"_s, QString::number(kDiscussion));  // no chain test here
  for (const auto& [mode, flags] : cases) {
    route->routed.clear();
    context->discussModes[kDiscussion] = mode;
    EXPECT_EQ(sink<IDiscussEventSink>()->OnDiscussMessages(kDiscussion, batch({1, 2}, true).get()), S_OK);
    ASSERT_EQ(route->routed.size(), flags.isEmpty() ? 0u : 2u) << mode;
    for (const auto& r : route->routed) {
      EXPECT_EQ(r.route, u"discuss"_s);
      EXPECT_EQ(Str(r.item.get(), u"key"), u"4000000000"_s);
      EXPECT_EQ(Str(r.item.get(), u"subtype"), u"discussmsg"_s);
      EXPECT_EQ(FlagsOf(r.behaviour.get()), flags) << mode;
      INT count = 0;
      (void)SubData(r.item.get(), u"iMsgData")->GetCount(&count);
      // The four are dwDiscUin, cDiscType, dwSendUin and dwMsgTime; as with groups, the pack stays
      // out of the record.
      EXPECT_EQ(count, 4);
    }
  }
  EXPECT_EQ(sink<IDiscussEventSink>()->OnDiscussMessages(kDiscussion, nullptr), E_INVALIDARG);
  EXPECT_EQ(sink<IDiscussEventSink>()->OnDiscussOther(1, kDiscussion, nullptr), 0);
}

// The events that must close nothing come first, because the list of closed chains only grows and
// could not show afterwards which event had added an entry.
TEST_F(GroupAgentTest, LeavingTheListClosesOnlyThatChain) {
  chains->add(u"group"_s, u"groupmsg"_s, QString::number(kGroup));
  chains->add(u"discuss"_s, u"discussmsg"_s, QString::number(kDiscussion));
  EXPECT_EQ(sink<IGroupEventSink>()->OnGroupEvent(3, kGroup, 0), S_OK);  // information changed
  EXPECT_EQ(sink<IGroupEventSink>()->OnGroupEvent(2, 77, 0), S_OK);      // a group without a chain
  EXPECT_EQ(sink<IDiscussEventSink>()->OnDiscussEvent(101, kDiscussion, nullptr), S_OK);
  EXPECT_TRUE(chains->closed.empty());
  // Event 2 closes the group's chain and event 104 the discussion's. Both were waiting through the
  // three events above, so the event code and the number decide, not the mere presence of a chain.
  EXPECT_EQ(sink<IGroupEventSink>()->OnGroupEvent(2, kGroup, 0), S_OK);
  EXPECT_EQ(sink<IDiscussEventSink>()->OnDiscussEvent(104, kDiscussion, nullptr), S_OK);
  EXPECT_EQ(chains->closed, (std::vector<QString>{u"group/groupmsg/3000000000"_s, u"discuss/discussmsg/4000000000"_s}));
}

TEST_F(GroupAgentTest, NoticeOfAKnownGroupIsStoredAndRoutedAtOnce) {
  // A name in the group list is what lets the notice go out at once; without it the agent would
  // first ask for the group's card.
  context->groupNames[kGroup] = u"股友会"_s;
  auto info = NewData();
  info->SetStr(u"strGroupName", u"股友会");
  info->SetStr(u"strGroupJianjie", u"学炒股");
  info->SetDword(u"dwGroupOwnerUin", 30003);
  context->groupInfo[kGroup] = info;
  // The card service is present on purpose: the empty request list below then shows that the agent
  // chose not to ask, not that it could not.
  services.add(uuidof<IGroupFingerQuery>(), static_cast<IGroupFingerQuery*>(finger.get()));

  ASSERT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  EXPECT_TRUE(finger->requests.empty());
  ASSERT_EQ(context->saved.size(), 1u);
  EXPECT_EQ(context->saved[0].aspect, u"系统消息"_s);
  EXPECT_EQ(context->saved[0].list, 100u);
  ASSERT_EQ(route->routed.size(), 1u);
  IBaseData* item = route->routed[0].item.get();
  EXPECT_EQ(route->routed[0].route, u"system"_s);
  // System items share the key 10000 instead of using the group's number; the group is found in
  // the record and in the link of the text.
  EXPECT_EQ(Str(item, u"key"), u"10000"_s);
  EXPECT_EQ(Str(item, u"maintype"), u"system"_s);
  EXPECT_EQ(Str(item, u"subtype"), u"4"_s);
  EXPECT_EQ(FlagsOf(route->routed[0].behaviour.get()), u"0000"_s);
  INT type = 0;
  EXPECT_EQ(item->GetInt(u"nGroupSysType", &type), S_OK);
  EXPECT_EQ(type, 16);
  // The pointers are compared, so the stored pack and the routed one must be the same object and
  // not two equal copies.
  EXPECT_EQ(PackOf(item).get(), context->saved[0].pack.get());
  // The template splits into three elements: the link to the member, whose text is the name and
  // number 老张(20002), the plain words between, and the link to the group with its bare name.
  EXPECT_EQ(ElementsOf(PackOf(item).get()),
            (std::vector<Element>{{u"老张(20002)"_s, sundrix::agents::kPersonLink, 20002},
                                  {u"同意你加入群"_s},
                                  {u"股友会"_s, sundrix::agents::kGroupLink, kGroup}}));
  // The record: the notice with the resolved name, the type and the card keys it has.
  const auto record = SubData(item, u"iMsgData");
  // The notice came in with 通知里的名字; the name from the group list has replaced it.
  EXPECT_EQ(Str(record.get(), u"strGroupName"), u"股友会"_s);
  EXPECT_EQ(Str(record.get(), u"strGroupName-GroupFinger"), u"股友会"_s);
  EXPECT_EQ(Str(record.get(), u"strFingerMemo-GroupFinger"), u"学炒股"_s);
  DWORD owner = 0;
  EXPECT_EQ(record->GetDword(u"dwGroupOwnerUin-GroupFinger", &owner), S_OK);
  EXPECT_EQ(owner, 30003u);
  // The group information has no class, so the record gets no such key, rather than one with the
  // value zero.
  EXPECT_EQ(record->IsType(u"dwGroupClass-GroupFinger", BVT_NONE), S_OK);
  EXPECT_EQ(record->GetInt(u"nGroupSysType", &type), S_OK);
}

TEST_F(GroupAgentTest, NoticesThatAreDroppedOrRefused) {
  context->groupNames[kGroup] = u"股友会"_s;
  // Another member added to the group, and type 6: neither stored nor routed.
  auto added = acceptNotice(0);
  // Add type 1 with member 20002, who is not the user, makes type 12 end without a trace. The same
  // notice is used again below with the user's own number.
  added->SetByte(u"cAddType", 1);
  added->SetDword(u"dwMemberUin", 20002);
  EXPECT_EQ(sysMsg(12, added.get()), S_OK);
  EXPECT_EQ(sysMsg(6, acceptNotice(20002).get()), S_OK);
  EXPECT_TRUE(context->saved.empty());
  EXPECT_TRUE(route->routed.empty());
  // A null notice gives E_FAIL, unlike a null batch of messages, which gives E_INVALIDARG.
  EXPECT_EQ(sysMsg(16, nullptr), E_FAIL);
  // The own admission is announced; a type without a text goes out with an empty pack.
  added->SetDword(u"dwMemberUin", context->self);
  EXPECT_EQ(sysMsg(12, added.get()), S_OK);
  EXPECT_EQ(sysMsg(3, acceptNotice(20002).get()), S_OK);
  ASSERT_EQ(route->routed.size(), 2u);
  EXPECT_EQ(ElementsOf(PackOf(route->routed[0].item.get()).get()).size(), 2u);
  EXPECT_TRUE(ElementsOf(PackOf(route->routed[1].item.get()).get()).empty());
  // Without a route centre the notice is still stored.
  services.remove(uuidof<IIMDataRouteCenter>());
  EXPECT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  // Two notices were saved above and this is the third, so storing does not depend on the route
  // centre.
  EXPECT_EQ(context->saved.size(), 3u);
}

TEST_F(GroupAgentTest, UnnamedGroupWithoutCardServiceUsesTheNoticesName) {
  // The name is the id text: unknown. No card service: handled at once.
  ASSERT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  ASSERT_EQ(route->routed.size(), 1u);
  // The group list has no name for this group, so the record keeps the one the notice brought.
  EXPECT_EQ(Str(SubData(route->routed[0].item.get(), u"iMsgData").get(), u"strGroupName"), u"通知里的名字"_s);

  // A card service that refuses the request: also at once.
  services.add(uuidof<IGroupFingerQuery>(), static_cast<IGroupFingerQuery*>(finger.get()));
  finger->answer = E_FAIL;
  ASSERT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  EXPECT_EQ(route->routed.size(), 2u);
  // A refused request must leave no group waiting: later notices would join that wait without a
  // new request and so stay unanswered.
  EXPECT_EQ(agent->PendingGroups(), 0u);
}

// Follows three notices through the wait: they share one request, stay unseen until the card of
// their own group arrives, and then come out together in the order they came in.
TEST_F(GroupAgentTest, UnnamedGroupWaitsForItsCardOnce) {
  services.add(uuidof<IGroupFingerQuery>(), static_cast<IGroupFingerQuery*>(finger.get()));
  ASSERT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  ASSERT_EQ(sysMsg(16, acceptNotice(30003).get()), S_OK);
  // Another member added, on the reply path: not filtered.
  auto added = acceptNotice(0);
  added->SetByte(u"cAddType", 1);
  added->SetDword(u"dwMemberUin", 20002);
  ASSERT_EQ(sysMsg(12, added.get()), S_OK);
  EXPECT_EQ(finger->requests.size(), 1u);  // one request for the group
  // Groups are counted, not notices: three notices wait here under one group.
  EXPECT_EQ(agent->PendingGroups(), 1u);
  EXPECT_TRUE(route->routed.empty());
  EXPECT_TRUE(context->saved.empty());

  // The card's keys already end in -GroupFinger, while the group information in the test of a
  // known group has plain keys; the record uses the long form either way.
  auto card = NewData();
  card->SetStr(u"strGroupName-GroupFinger", u"名片里的名字");
  card->SetDword(u"dwGroupOwnerUin-GroupFinger", 30003);
  card->SetByte(u"cGroupOption-GroupFinger", 2);
  EXPECT_EQ(finger->requests[0].second->OnResult(-2, 77, card.get()), S_OK);  // another group
  // The number in the reply decides which notices are released, even though the reply came through
  // the sink of the right request.
  EXPECT_TRUE(route->routed.empty());
  EXPECT_EQ(finger->requests[0].second->OnResult(-2, kGroup, card.get()), S_OK);
  EXPECT_EQ(agent->PendingGroups(), 0u);
  // Three, with the added member included: the same kind of notice is dropped when the group's
  // name is known and it is handled at once.
  ASSERT_EQ(route->routed.size(), 3u);
  ASSERT_EQ(context->saved.size(), 3u);
  const DWORD users[] = {20002, 30003, 0};
  for (size_t i = 0; i < 3; ++i) {
    IBaseData* item = route->routed[i].item.get();
    const auto record = SubData(item, u"iMsgData");
    DWORD user = 0;
    (void)record->GetDword(u"dwUserUin", &user);
    EXPECT_EQ(user, users[i]);  // arrival order
    EXPECT_EQ(Str(record.get(), u"strGroupName"), u"名片里的名字"_s);
    EXPECT_EQ(record->IsType(u"cGroupOption-GroupFinger", BVT_BYTE), S_OK);
    // On this path the record carries the pack as well, and it is the same object as the item's.
    EXPECT_EQ(PackOf(record.get()).get(), PackOf(item).get());
    EXPECT_EQ(Str(item, u"key"), u"10000"_s);
    EXPECT_EQ(context->saved[i].list, 100u);
  }
  // The last element is the group link. Its text is the card's name, so the pack was built after
  // the card came and not when the notice arrived.
  EXPECT_EQ(ElementsOf(PackOf(route->routed[0].item.get()).get()).back().text, u"名片里的名字"_s);
  // A second reply finds nothing waiting.
  EXPECT_EQ(finger->requests[0].second->OnResult(-2, kGroup, card.get()), S_OK);
  EXPECT_EQ(route->routed.size(), 3u);
}

TEST_F(GroupAgentTest, FailedCardKeepsTheNoticesNameAndLateRepliesReachNobody) {
  services.add(uuidof<IGroupFingerQuery>(), static_cast<IGroupFingerQuery*>(finger.get()));
  ASSERT_EQ(sysMsg(16, acceptNotice(20002).get()), S_OK);
  EXPECT_EQ(finger->requests[0].second->OnResult(-5, kGroup, nullptr), S_OK);
  ASSERT_EQ(route->routed.size(), 1u);
  // A failed reply without a card still releases the notice, which then goes out under the name it
  // brought itself.
  EXPECT_EQ(Str(SubData(route->routed[0].item.get(), u"iMsgData").get(), u"strGroupName"), u"通知里的名字"_s);

  ASSERT_EQ(sysMsg(16, acceptNotice(30003).get()), S_OK);
  // The first reply ended the wait, so the next notice for the same group starts a second request.
  ASSERT_EQ(finger->requests.size(), 2u);
  const ComPtr<IKeyedSinkBase> late = finger->requests[1].second;
  // Fetched before the reset, because sink() goes through the agent. Together with the late
  // reply's sink it is held past the agent's end.
  const auto groupSink = sink<IGroupEventSink>();
  agent.reset();
  // S_OK is 0 too, so the return value alone proves little; the routed count below, still 1 from
  // the first notice, shows that neither call had an effect.
  EXPECT_EQ(late->OnResult(-2, kGroup, NewData().get()), 0);
  EXPECT_EQ(groupSink->OnGroupMessages(kGroup, batch({1}).get()), 0);
  EXPECT_EQ(route->routed.size(), 1u);
}

}  // namespace
}  // namespace agents_test
