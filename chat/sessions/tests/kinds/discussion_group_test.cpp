// The discussion and the group session: their events, menus, leaving and member shielding.
#include "common/vec_sink.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "kinds_fixture.h"
#include "port/ui/edit.h"
#include "sidebar/chat_side_bar.h"
#include "sidebar/side_member_list.h"
#include "talkpane/lecture/member_list.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/session_fakes.h"
#include "window/chat_dlg.h"

namespace kinds_test {
namespace {

using testing_stubs::FakeHomedeck;
using testing_ui::ScriptedMenus;
using testing_ui::SessionState;
using testing_ui::State;

class DiscussionSession : public KindsFixture {
 protected:
  static FakeHomedeck& Homedeck() { return *State().homedeck; }
  // Delivers the event to each registered discussion sink, without data. Results are dropped
  // because these tests judge the effect on the router and the window, not the return code.
  static void Fire(LONG event, DWORD number) {
    for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussEvent(event, number, nullptr);
  }
};

TEST_F(DiscussionSession, AnotherDiscussionsEventChangesNothingAndRemovalClosesTheSession) {
  // An empty record is enough: it makes the discussion exist, so that the session can be opened on
  // it.
  State().discussions[kDiscussion] = {};
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  // The same event for 70002 goes first. If the session ignored the number, the list of removals
  // would already be filled here.
  Fire(DiscussEvent::kRemoved, kDiscussion + 1);
  EXPECT_TRUE(State().chatSessions->removed.empty());
  Fire(DiscussEvent::kRemoved, kDiscussion);
  ASSERT_EQ(State().chatSessions->removed.size(), 1u);
  EXPECT_EQ(State().chatSessions->removed[0].first, kDiscussion);
  EXPECT_EQ(State().chatSessions->removed[0].second, kChatSessionDiscussion);
}

TEST_F(DiscussionSession, EventsTheSessionLeavesGoToTheWindowsMemberList) {
  State().discussions[kDiscussion].members = {kSelf, 10001};
  // Undoes the fixture's default of no side bar. It has to happen before Open, because the member
  // list under test is a page of that side bar.
  testing_ui::ChatState().showSidebar = TRUE;
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  void* handle = nullptr;
  ASSERT_EQ(session->GetWindow(&handle), S_OK);
  // GetWindow hands out an untyped pointer, so this cast is unchecked and holds only as long as
  // the session stores a CChatDlg pointer in it.
  auto* window = static_cast<CChatDlg*>(handle);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->SideBar(), nullptr);
  // Unlike the cast above, this one is checked at run time: a page of another class gives null and
  // stops the test at the next assertion.
  auto* page = dynamic_cast<CSideMemberList*>(window->SideBar()->Page(talkpane::kSidePageMembers));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->MemberList(), nullptr);
  EXPECT_EQ(page->MemberList()->Items().size(), 2u);

  // The state already has three members before any event is sent. The list must still show two
  // after the event for 70002 and may reread the members only on the event for 70001.
  State().discussions[kDiscussion].members = {kSelf, 10001, 10002};
  Fire(DiscussEvent::kMembersChanged, kDiscussion + 1);
  EXPECT_EQ(page->MemberList()->Items().size(), 2u) << "another discussion's event";
  Fire(DiscussEvent::kMembersChanged, kDiscussion);
  EXPECT_EQ(page->MemberList()->Items().size(), 3u);
  EXPECT_EQ(page->MemberList()->MemberTotal(), 3);
}

TEST_F(DiscussionSession, LeavingAsksFirstAndReportsTheOutcomeInABox) {
  const FakeHomedeck::Box question{u"提示"_qs, u"您真的要退出讨论组吗?"_qs, 2};
  // One attempt to leave. A reply without a value means that no answer is delivered, because the
  // request is never made. The boxes are the full expected sequence, with the question first in
  // each row.
  struct Case {
    const char* name;
    bool exists;
    QString discussionName;
    bool confirmed;
    std::optional<LONG> reply;
    std::vector<FakeHomedeck::Box> boxes;
  };
  // Reply -2 counts as success and -4 as refusal. The success text uses the discussion's name and
  // falls back to its number, 70001, when the name is empty. A discussion that does not exist is
  // noticed only after the question was confirmed.
  const Case cases[] = {
      {"not confirmed", true, {}, false, std::nullopt, {question}},
      {"left, unnamed", true, {}, true, -2, {question, {u"提示"_qs, u"你已成功退出讨论组:70001"_qs, 1}}},
      {"left, named", true, u"Tea break"_qs, true, -2, {question, {u"提示"_qs, u"你已成功退出讨论组:Tea break"_qs, 1}}},
      {"refused", true, {}, true, -4, {question, {u"提示"_qs, u"退出讨论组失败"_qs, 1}}},
      {"no such discussion", false, {}, true, std::nullopt, {question, {u"提示"_qs, u"讨论组不存在"_qs, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().discussions.clear();
    State().chatSessions->open.clear();
    Homedeck().boxes.clear();
    Homedeck().answers.clear();
    if (c.exists) State().discussions[kDiscussion].name = c.discussionName;
    // The fake box confirms unless told otherwise; a failing answer stands for the user declining.
    if (!c.confirmed) Homedeck().answers[u"ShowMessageBox"_qs] = E_FAIL;
    const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
    // The button succeeds in each row, even when the user declines or the discussion is missing;
    // the outcome shows in the boxes alone. The group session differs: declining there returns
    // E_FAIL.
    EXPECT_EQ(PressButton(session.get(), 120006), S_OK);
    // The guard matters because indexing the map would create the very discussion that this row
    // needs to be absent.
    if (c.exists) {
      EXPECT_EQ(State().discussions[kDiscussion].quits, c.confirmed ? 1 : 0);
      if (c.reply) {
        ASSERT_TRUE(State().discussions[kDiscussion].quitCallback);
        // The test plays the service's part and answers by hand, so the closing box of these rows
        // can appear only after this call.
        EXPECT_EQ(State().discussions[kDiscussion].quitCallback->OnResult(*c.reply, 0, nullptr), S_OK);
      }
    }
    EXPECT_EQ(Homedeck().boxes, c.boxes);
    EXPECT_TRUE(State().chatSessions->removed.empty()) << "leaving does not close the window";
  }
}

TEST_F(DiscussionSession, ReceiveModeMenuMarksTheCurrentModeAndSetsTheChosenOne) {
  // A mode without a value stands for a discussion whose receive type is unknown. A choice of 0
  // means the menu is closed without choosing, and the last field lists the types the session then
  // sets.
  struct Case {
    std::optional<DWORD> mode;
    UINT checked;  // 0: none
    UINT choice;
    std::vector<DWORD> set;
  };
  // Item 2000 stands for type 0 and item 2001 for type 3. Type 4 belongs to neither, so nothing is
  // checked, and the unknown type checks nothing either but still allows a choice.
  const Case cases[] = {
      {0, 2000, 2001, {3}},
      {3, 2001, 2000, {0}},
      {4, 0, 0, {}},
      {std::nullopt, 0, 2001, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << (c.mode ? int(*c.mode) : -1) << ", choice " << c.choice);
    State().discussions.clear();
    State().chatSessions->open.clear();
    State().discussions[kDiscussion].receiveType = c.mode;
    ScriptedMenus menus;
    // Must be set before the button is pressed, since the menu is shown and answered within that
    // call.
    menus.choice = c.choice;
    const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
    EXPECT_EQ(PressButton(session.get(), 120007, true), S_OK);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{2000, 2001}));
    EXPECT_EQ(menus.find(2000)->text, u"Group_Menu_MsgAccept"_qs);
    EXPECT_EQ(menus.find(2001)->text, u"Group_Menu_MsgNotTip"_qs);
    // Tests both items against the one expected mark. With mode 3, for example, 2000 must be
    // unchecked and 2001 checked; with 0 expected, neither may be checked.
    for (const UINT id : {2000u, 2001u}) EXPECT_EQ((menus.find(id)->state & MF_CHECKED) != 0, id == c.checked) << id;
    EXPECT_EQ(State().discussions[kDiscussion].receiveTypes, c.set);
  }
  // The button itself opens the same menu; no other button has a drop-down.
  ScriptedMenus menus;
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  EXPECT_EQ(PressButton(session.get(), 120007), S_OK);
  EXPECT_EQ(menus.shown.size(), 1u);
  // The invite button with the drop-down flag is refused, and the count of shown menus stays at 1.
  EXPECT_EQ(PressButton(session.get(), 120003, true), E_NOINTERFACE);
  EXPECT_EQ(menus.shown.size(), 1u);
}

TEST_F(DiscussionSession, InviteOpensThePickerWithTheMembersForThisDiscussion) {
  State().discussions[kDiscussion].members = {kSelf, 30001, 30002};
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  EXPECT_EQ(PressButton(session.get(), 120003), S_OK);
  ASSERT_EQ(Homedeck().discussionPresets.size(), 1u);
  std::vector<DWORD> uins;
  IBaseArray* preset = Homedeck().discussionPresets[0].get();
  UINT count = 0;
  (void)preset->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> person;
    DWORD uin = 0;
    (void)preset->GetSubData(i, person.Put());
    (void)person->GetDword(u"dwUin", &uin);
    uins.push_back(uin);
  }
  // The own user stays in the preset, and the order is that of the discussion's member list.
  EXPECT_EQ(uins, (std::vector<DWORD>{kSelf, 30001, 30002}));
  EXPECT_EQ(Homedeck().argsOf(u"PickForDiscussion"_qs), std::vector<QStringList>{{u"70001"_qs}});

  // The discussion vanishes while its session is still open. The session must look it up again on
  // each press, so the same button now fails.
  State().discussions.clear();
  EXPECT_EQ(PressButton(session.get(), 120003), E_FAIL);
}

TEST_F(DiscussionSession, LeavingTheTopicEditorThatIsNotOpenFailsAndRenamesNothing) {
  State().discussions[kDiscussion].name = u"Tea break"_qs;
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  void* window = nullptr;
  ASSERT_EQ(session->GetWindow(&window), S_OK);
  ASSERT_TRUE(window);
  // Hides the editor explicitly, so that the mouse event meets the state the test is about
  // whatever the window started with.
  static_cast<CChatDlg*>(window)->TopicEdit()->ShowWindow(SW_HIDE);
  ComPtr<IBaseData> data = testing_ui::NewData();
  (void)data->SetByte(kChatMouseEventKey, 0);
  // The event must fail before it reaches the rename; the discussion has a name, so an unwanted
  // rename would be recorded.
  EXPECT_EQ(session->OnWindowEvent(kChatEventHeaderMouse, data.get()), E_FAIL);
  EXPECT_TRUE(State().discussions[kDiscussion].renames.empty());
}

TEST_F(DiscussionSession, ActionNothingWantsAParameterInGroupAndDiscussionOnly) {
  for (const LONG kind : {kChatSessionDiscussion, kChatSessionGroup, kChatSessionBuddy}) {
    SCOPED_TRACE(KindName(kind));
    // Made without Initialize: checking the parameter needs neither a key nor a window.
    const ComPtr<IChatSession> session = Make(kind);
    EXPECT_EQ(session->DoAction(kChatActionNothing, nullptr), kind == kChatSessionBuddy ? S_OK : E_FAIL);
    EXPECT_EQ(session->DoAction(kChatActionNothing, testing_ui::NewData().get()), S_OK);
    // An action number the sessions do not know succeeds even without a parameter, in all three
    // kinds, so the null check belongs to the known action.
    EXPECT_EQ(session->DoAction(9999, nullptr), S_OK);
  }
}

class GroupSession : public KindsFixture {
 protected:
  // Group 50001 with the own user as a plain member, an administrator or the owner.
  enum class Role { kMember, kAdmin, kOwner };
  // Replaces the whole group record, which also empties the recorded receive types and the count
  // of quits. Call it before Open so that the session finds the group.
  static void MakeGroup(Role role, std::optional<BYTE> receiveType = std::nullopt) {
    testing_ui::UiState::Group group;
    group.name = u"Morning Market"_qs;
    group.members = {kSelf, 30001};
    if (role == Role::kAdmin) group.admins = {kSelf};
    // Someone has to own the group: when the own user does not, member 30001 does. As owner, the
    // own user is not listed among the administrators as well.
    group.owner = role == Role::kOwner ? kSelf : 30001;
    group.receiveMsgType = receiveType;
    State().groups[kGroup] = group;
  }
  // Builds the notification the session reads: the type in nMsgType and the member concerned in
  // dwID.
  static HRESULT Notify(IChatSession* session, int type, DWORD member) {
    ComPtr<IBaseData> data = testing_ui::NewData();
    (void)data->SetInt(u"nMsgType", type);
    (void)data->SetDword(u"dwID", member);
    return session->OnNotify(data.get());
  }
};

TEST_F(GroupSession, ShieldingAMemberTogglesItInTheGroupsListAndMakesTheListWhenThereIsNone) {
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  // A reference to the shared state, so each check below sees the list as the latest notification
  // left it.
  auto& lists = SessionState().shieldLists;
  // Type 1027 toggles. From no list at all, 30001 makes {30001}, 30002 extends it to {30001,
  // 30002}, and 30001 again takes itself out, leaving {30002}. Type 1026 succeeds but leaves the
  // list alone.
  EXPECT_EQ(Notify(session.get(), 1027, 30001), S_OK);
  EXPECT_EQ(lists[kGroup], std::vector<DWORD>{30001});
  EXPECT_EQ(Notify(session.get(), 1027, 30002), S_OK);
  EXPECT_EQ(lists[kGroup], (std::vector<DWORD>{30001, 30002}));
  EXPECT_EQ(Notify(session.get(), 1027, 30001), S_OK);
  EXPECT_EQ(lists[kGroup], std::vector<DWORD>{30002});
  EXPECT_EQ(Notify(session.get(), 1026, 30003), S_OK);
  EXPECT_EQ(lists[kGroup], std::vector<DWORD>{30002});
  EXPECT_EQ(session->OnNotify(nullptr), E_FAIL);
  // Uses contains because indexing would insert an empty list for the other group.
  EXPECT_FALSE(lists.contains(kGroup + 1));
}

TEST_F(GroupSession, AnotherGroupsEventIsRefused) {
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  for (IGroupEventSink* sink : CVecSink<IGroupEventSink>()) {
    // The refusal depends on the number: the session's own group gets S_OK on the next line, for a
    // different event.
    EXPECT_EQ(sink->OnGroupEvent(GroupEvent::kInfoChanged, kGroup + 1, 0), E_FAIL);
    EXPECT_EQ(sink->OnGroupEvent(GroupEvent::kCreatorChanged, kGroup, 0), S_OK);
  }
}

TEST_F(GroupSession, GroupMenuFollowsTheOwnRoleAndTheReceiveType) {
  struct Case {
    const char* name;
    Role role;
    std::optional<BYTE> receiveType;
    std::vector<UINT> ids;
    QString settingsText;
    UINT checked;
  };
  // The order counts, since the menu's ids are compared as a whole. The owner's list lacks 2008,
  // the item for leaving the group.
  const std::vector<UINT> all{2005, 2009, 2006, 2002, 2003, 2004, 2008};
  const std::vector<UINT> withoutExit{2005, 2009, 2006, 2002, 2003, 2004};
  // Receive type 0 marks item 2002, type 4 marks 2003 and type 3 marks 2004; an unknown type marks
  // none. The role changes the text of item 2005: a plain member views the information, while an
  // administrator or owner gets the settings.
  const Case cases[] = {
      {"member, receive all", Role::kMember, 0, all, u"Group_Menu_VIEWINFO"_qs, 2002},
      {"administrator, no tips", Role::kAdmin, 4, all, u"Group_Menu_Setting"_qs, 2003},
      {"owner, none", Role::kOwner, 3, withoutExit, u"Group_Menu_Setting"_qs, 2004},
      {"member, unknown type", Role::kMember, std::nullopt, all, u"Group_Menu_VIEWINFO"_qs, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().chatSessions->open.clear();
    MakeGroup(c.role, c.receiveType);
    ScriptedMenus menus;
    const ComPtr<IChatSession> session = Open(kChatSessionGroup);
    EXPECT_EQ(PressButton(session.get(), 120007, true), S_OK);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.lastIds(), c.ids);
    EXPECT_EQ(menus.find(2005)->text, c.settingsText);
    for (const UINT id : {2002u, 2003u, 2004u})
      EXPECT_EQ((menus.find(id)->state & MF_CHECKED) != 0, id == c.checked) << id;
  }
}

TEST_F(GroupSession, GroupMenuChoicesSetTheReceiveTypeOrLeaveAfterAskingAndUpdateDoesNothing) {
  const FakeHomedeck::Box question{u"提示"_qs, u"您真的要退出该群吗?"_qs, 2};
  struct Case {
    UINT choice;
    bool confirm;
    HRESULT result;
    std::vector<BYTE> receiveTypes;
    int quits;
    std::vector<FakeHomedeck::Box> boxes;
  };
  // Choosing 2002, 2003 or 2004 sets type 0, 4 or 3. Item 2008 quits once if confirmed; if
  // declined, the button returns E_FAIL and nothing is quit. Item 2009 and closing the menu
  // without a choice succeed without any effect.
  const Case cases[] = {
      {2002, true, S_OK, {0}, 0, {}}, {2003, true, S_OK, {4}, 0, {}},        {2004, true, S_OK, {3}, 0, {}},
      {2009, true, S_OK, {}, 0, {}},  {2008, true, S_OK, {}, 1, {question}}, {2008, false, E_FAIL, {}, 0, {question}},
      {0, true, S_OK, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "choice " << c.choice << (c.confirm ? "" : ", not confirmed"));
    State().chatSessions->open.clear();
    State().homedeck->boxes.clear();
    State().homedeck->answers.clear();
    if (!c.confirm) State().homedeck->answers[u"ShowMessageBox"_qs] = E_FAIL;
    // A fresh record for each row, so the receive types and quits compared below come from this
    // row's press alone.
    MakeGroup(Role::kMember, 0);
    ScriptedMenus menus;
    menus.choice = c.choice;
    const ComPtr<IChatSession> session = Open(kChatSessionGroup);
    EXPECT_EQ(PressButton(session.get(), 120007, true), c.result);
    EXPECT_EQ(State().groups[kGroup].receiveTypes, c.receiveTypes);
    EXPECT_EQ(State().groups[kGroup].quits, c.quits);
    EXPECT_EQ(State().homedeck->boxes, c.boxes);
  }
}

TEST_F(GroupSession, TheQuestionMenuHasItsTwoFixedItemsAndOtherButtonsHaveNoDropDown) {
  MakeGroup(Role::kMember);
  ScriptedMenus menus;
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  EXPECT_EQ(PressButton(session.get(), 120009, true), S_OK);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{2012, 2013}));
  // The fixture makes configured texts read as their keys, so these literal words show that the
  // two items do not take their text from that configuration.
  EXPECT_EQ(menus.find(2012)->text, u"我要提问"_qs);
  EXPECT_EQ(menus.find(2013)->text, u"打开问题盒子"_qs);
  EXPECT_EQ(PressButton(session.get(), 120004, true), E_NOINTERFACE);
  // Removes the group under the open session. The menu is built from the group's current record,
  // so without one the press fails.
  State().groups.clear();
  EXPECT_EQ(PressButton(session.get(), 120007, true), E_FAIL) << "no group, no menu";
  // Still the one question menu from the start: neither refused press has shown anything.
  EXPECT_EQ(menus.shown.size(), 1u);
}

}  // namespace
}  // namespace kinds_test
