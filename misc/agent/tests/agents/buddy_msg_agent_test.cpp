// The buddy message agent: which buddy and temporary-session messages are routed and how,
// the add-contact notice texts, and the sinks Kernel keeps after the agent has gone.
#include <gtest/gtest.h>

#include "agent_fakes.h"
#include "agents/buddy_msg_agent.h"

namespace agents_test {
namespace {

using sundrix::agents::CBuddyMsgAgent;

// Drives the agent through the sinks it hands out; what it does shows up in the fake route centre
// and in the context's saved records.
class BuddyAgentTest : public AgentTest {
 protected:
  // Fetches one of the agent's sinks by its interface. The check is an EXPECT because gtest's
  // fatal ASSERT cannot stand in a function that returns a value.
  template <typename Sink>
  ComPtr<Sink> sink() {
    ComPtr<IUnknown> provider;
    EXPECT_EQ(agent->GetExtension(uuidof<Sink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
    return provider.As<Sink>();
  }
  HRESULT notify(const QString& key, IBaseData* notice) {
    return sink<IIMBuddyNoticeEvent>()->OnBuddyNotice(BStr(key).get(), notice);
  }

  ComPtr<CBuddyMsgAgent> agent = CBuddyMsgAgent::Make(context);
};

TEST_F(BuddyAgentTest, HandsOutItsThreeSinksAndRefusesOtherPoints) {
  EXPECT_TRUE(sink<IBuddyMsgExtension>());
  EXPECT_TRUE(sink<ITempMsgExtension>());
  EXPECT_TRUE(sink<IIMBuddyNoticeEvent>());
  ComPtr<IUnknown> other;
  EXPECT_EQ(agent->GetExtension(uuidof<IGroupEventSink>(), GUID_NULL, nullptr, other.Put()), E_NOINTERFACE);
  // A refusal must also leave the out pointer empty.
  EXPECT_FALSE(other);
  // The same sink every time.
  EXPECT_EQ(sink<IBuddyMsgExtension>().get(), sink<IBuddyMsgExtension>().get());
}

// Each list applies to one path only. Sender 666 is put out, which stops buddy messages but not
// temporary ones; sender 777 is black-listed, which stops temporary messages but not buddy ones.
// The crossed rows would fail if the agent consulted the wrong list.
TEST_F(BuddyAgentTest, OneToOneMessagesAreScreenedThenRoutedUnsettled) {
  settings->putOut = {666};
  talkpane->black = {777};
  const auto pack = NewPack();
  const auto session = NewData();
  session->SetDword(u"dwToUin", 10001);
  session->SetDword(u"dwRootUin", 55);
  session->SetByte(u"cSessionType", 1);
  // A key the agent does not pass on; if it were copied, the count of facts below would be 5 and
  // not 4.
  session->SetStr(u"strOther", u"not copied");

  struct Case {
    const char* what;
    bool temp;
    DWORD sender;
    bool routed;
  };
  const Case cases[] = {
      {"buddy", false, 4000000000u, true},      {"put-out buddy", false, 666, false},
      {"black-listed buddy", false, 777, true}, {"temp", true, 4000000000u, true},
      {"black-listed temp", true, 777, false},  {"put-out temp", true, 666, true},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the size and the first entry belong to this case alone.
    route->routed.clear();
    const HRESULT hr = c.temp ? sink<ITempMsgExtension>()->OnTempMsg(c.sender, 0, pack.get(), session.get())
                              : sink<IBuddyMsgExtension>()->OnBuddyMsg(c.sender, 0, pack.get());
    // A screened message is dropped quietly: the sink reports S_OK whether or not it routed
    // anything.
    EXPECT_EQ(hr, S_OK) << c.what;
    ASSERT_EQ(route->routed.size(), c.routed ? 1u : 0u) << c.what;
    if (!c.routed) continue;
    const auto& routed = route->routed[0];
    IBaseData* item = routed.item.get();
    EXPECT_EQ(routed.route, u"buddy"_s) << c.what;
    EXPECT_EQ(Str(item, u"key"), QString::number(c.sender)) << c.what;
    EXPECT_EQ(Str(item, u"maintype"), u"buddy"_s) << c.what;
    EXPECT_EQ(Str(item, u"subtype"), c.temp ? u"tempmsg"_s : u"ccmsg"_s) << c.what;
    EXPECT_EQ(PackOf(item).get(), pack.get()) << c.what;
    // FlagsOf writes 2 for a flag it cannot read, so four zeros show that all four flags are
    // present and false.
    EXPECT_EQ(FlagsOf(routed.behaviour.get()), u"0000"_s) << c.what;
    const auto facts = SubData(item, u"iMsgData");
    ASSERT_TRUE(facts) << c.what;
    // Starts at -1 so that a failed GetCount is not taken for the 0 expected of buddy messages.
    INT count = -1;
    (void)facts->GetCount(&count);
    // The four facts of a temporary message are bURLDeleted, dwToUin, dwRootUin and cSessionType.
    EXPECT_EQ(count, c.temp ? 4 : 0) << c.what;
  }
}

// The session leaves out cSessionType, and the facts must then lack it too instead of holding a
// zero. bURLDeleted is not in the session either; the agent adds it as false.
TEST_F(BuddyAgentTest, TemporaryMessageFactsKeepTheirTypesAndSkipMissingKeys) {
  const auto session = NewData();
  session->SetDword(u"dwToUin", 10001);
  session->SetDword(u"dwRootUin", 55);
  ASSERT_EQ(sink<ITempMsgExtension>()->OnTempMsg(321, 0, NewPack().get(), session.get()), S_OK);
  ASSERT_EQ(route->routed.size(), 1u);
  const auto facts = SubData(route->routed[0].item.get(), u"iMsgData");
  // Begins as TRUE, so the check below passes only if the call really wrote FALSE.
  BOOL deleted = TRUE;
  DWORD to = 0, root = 0;
  EXPECT_EQ(facts->GetBool(u"bURLDeleted", &deleted), S_OK);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(facts->GetDword(u"dwToUin", &to), S_OK);
  EXPECT_EQ(facts->GetDword(u"dwRootUin", &root), S_OK);
  EXPECT_EQ(to, 10001u);
  EXPECT_EQ(root, 55u);
  EXPECT_EQ(facts->IsType(u"cSessionType", BVT_NONE), S_OK);
}

TEST_F(BuddyAgentTest, MissingPackOrServices) {
  // Without a pack both sinks answer E_POINTER and route nothing.
  EXPECT_EQ(sink<IBuddyMsgExtension>()->OnBuddyMsg(1, 0, nullptr), E_POINTER);
  EXPECT_EQ(sink<ITempMsgExtension>()->OnTempMsg(1, 0, nullptr, nullptr), E_POINTER);
  EXPECT_TRUE(route->routed.empty());

  // Without the settings nobody is screened out; without the route centre nothing is routed.
  settings->putOut = {5};
  // Sender 5 is on the put-out list, so its message gets through only because the settings can no
  // longer be asked.
  services.remove(uuidof<IHomedeckSetting>());
  EXPECT_EQ(sink<IBuddyMsgExtension>()->OnBuddyMsg(5, 0, NewPack().get()), S_OK);
  EXPECT_EQ(route->routed.size(), 1u);
  services.remove(uuidof<IIMDataRouteCenter>());
  EXPECT_EQ(sink<IBuddyMsgExtension>()->OnBuddyMsg(5, 0, NewPack().get()), S_OK);
  // Still 1, the message from before: the second was accepted with S_OK but had nowhere to go.
  EXPECT_EQ(route->routed.size(), 1u);
}

// Checks the text for each notice kind and which name it uses. The numbers include 4000000001,
// above the signed 32-bit limit of 2147483647, so a signed conversion would print a negative
// number. A contact name equal to the number, as for 777, counts as unknown and yields to the
// notice's name, while 老王 wins over it.
TEST_F(BuddyAgentTest, AddContactNoticeTexts) {
  SetPlatformTexts({{u"Accept"_s, u"%s接受了你的请求"_s},
                    {u"AddYou"_s, u"%s把你加为好友"_s},
                    {u"AddSuccess"_s, u"你已把%s(%u)加为好友"_s},
                    {u"Declined"_s, u"%s拒绝了你的请求"_s},
                    {u"AskToBeAdded"_s, u"%s请求加你为好友"_s},
                    {u"Addtional"_s, u"附言："_s}});
  // An unknown contact's name is its number, as the contact helpers give it.
  context->contactNames = {{4000000001u, u"老王"_s}, {777u, u"777"_s}};
  // The buddy name comes last so that rows can leave it out.
  struct Case {
    BYTE kind;
    DWORD uin;
    QString expected;
    QString buddyName;  // the name the notice carries
  };
  const Case cases[] = {
      {1, 4000000001u, u"老王(4000000001)接受了你的请求"_s},
      {2, 4000000001u, u"老王(4000000001)把你加为好友"_s},
      {3, 4000000001u, u"你已把老王(4000000001)加为好友"_s},
      {3, 12345, u"你已把12345(12345)加为好友"_s},  // unknown name: the key stands in
      // A stranger's name comes with the notice; a known contact's own name comes first.
      {5, 12345, u"王小二(12345)请求加你为好友 \r\n 附言：我是老王"_s, u"王小二"_s},
      {5, 777, u"王小二(777)请求加你为好友 \r\n 附言：我是老王"_s, u"王小二"_s},
      {2, 4000000001u, u"老王(4000000001)把你加为好友"_s, u"王小二"_s},
      {4, 4000000001u, u"老王(4000000001)拒绝了你的请求\r\n附言：不认识"_s},
      {5, 4000000001u, u"老王(4000000001)请求加你为好友 \r\n 附言：我是老王"_s},
      {7, 4000000001u, QString()},
  };
  for (const Case& c : cases) {
    route->routed.clear();
    context->saved.clear();
    const auto notice = NewData();
    notice->SetDword(u"dwUin", c.uin);
    notice->SetByte(u"cNotifyMsgType", c.kind);
    // Every notice carries both remarks, but kind 4 must show only the reply and kind 5 only the
    // identity text, so mixing them up would fail.
    notice->SetStr(u"strReplyMsg", u"不认识");
    notice->SetStr(u"strIdentity_Other", u"我是老王");
    // Without a name the key stays absent, which is not the same as an empty string.
    if (!c.buddyName.isEmpty()) notice->SetStr(u"strBuddyName", BaseData::Wide(c.buddyName));
    const QString key = QString::number(c.uin);
    EXPECT_EQ(notify(key, notice.get()), S_OK) << int(c.kind);

    // Stored under list 101 of the system messages and routed as a "system" item, also with
    // an unknown kind (then its one text element is empty).
    ASSERT_EQ(context->saved.size(), 1u) << int(c.kind);
    EXPECT_EQ(context->saved[0].aspect, u"系统消息"_s);
    EXPECT_EQ(context->saved[0].list, 101u);
    // Comparing whole elements also demands that the text carries no link: a null GUID and a link
    // number of 0.
    EXPECT_EQ(ElementsOf(context->saved[0].pack.get()), std::vector<Element>{{c.expected}}) << int(c.kind);
    ASSERT_EQ(route->routed.size(), 1u) << int(c.kind);
    IBaseData* item = route->routed[0].item.get();
    EXPECT_EQ(route->routed[0].route, u"system"_s);
    EXPECT_EQ(Str(item, u"key"), key);
    EXPECT_EQ(Str(item, u"maintype"), u"system"_s);
    EXPECT_EQ(Str(item, u"subtype"), u"3"_s);
    // The stored record and the routed item share one pack object.
    EXPECT_EQ(PackOf(item).get(), context->saved[0].pack.get());
    EXPECT_EQ(FlagsOf(route->routed[0].behaviour.get()), u"0000"_s);
    const auto facts = SubData(item, u"iMsgData");
    ASSERT_TRUE(facts);
    EXPECT_NE(facts.get(), notice.get());  // a copy
    // The copy must hold the same content as the notice although it is another object.
    EXPECT_EQ(facts->Compare(notice.get()), S_OK);
  }
}

// The return code and the pack have to be judged separately: a missing notice gives 0 with no
// pack, while unknown kind 9 gives E_NOTIMPL with a pack holding one empty text.
TEST_F(BuddyAgentTest, FormattingReportsMissingNoticeAndUnknownKind) {
  ComPtr<IIMMsgPack> pack;
  EXPECT_EQ(agent->FormatContactNotifyText(nullptr, u"1"_s, pack.Put()), 0);
  EXPECT_FALSE(pack);
  const auto notice = NewData();
  notice->SetByte(u"cNotifyMsgType", 9);
  EXPECT_EQ(agent->FormatContactNotifyText(notice.get(), u"1"_s, pack.Put()), E_NOTIMPL);
  EXPECT_EQ(ElementsOf(pack.get()), std::vector<Element>{{QString()}});
}

// The sinks are fetched first and outlive the agent, so they must neither keep it alive nor reach
// into it once it has gone.
TEST_F(BuddyAgentTest, SinksHeldAfterTheAgentIsGoneDoNothing) {
  const auto buddy = sink<IBuddyMsgExtension>();
  const auto temp = sink<ITempMsgExtension>();
  const auto notices = sink<IIMBuddyNoticeEvent>();
  // Drops the fixture's reference; the route centre and the context stay, so anything a sink still
  // did would be seen below.
  agent.reset();
  // The pack is valid, so the quiet 0 comes from the missing agent and not from the E_POINTER
  // check.
  EXPECT_EQ(buddy->OnBuddyMsg(1, 0, NewPack().get()), 0);
  EXPECT_EQ(temp->OnTempMsg(1, 0, NewPack().get(), nullptr), 0);
  EXPECT_EQ(temp->OnSessionChanged(1, nullptr), 0);
  EXPECT_EQ(notices->OnBuddyNotice(BStr(u"1"_s).get(), NewData().get()), 0);
  EXPECT_TRUE(route->routed.empty());
  EXPECT_TRUE(context->saved.empty());
}

}  // namespace
}  // namespace agents_test
