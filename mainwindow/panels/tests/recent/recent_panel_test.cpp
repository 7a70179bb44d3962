/*
 * Drives the recent panel of a contact page and checks what its rows, menus, hover cards and
 * recorded commands become. Tests fill `state` before loading, obtain the page through loaded(),
 * put rows into folder 0 with AddEntry or ReloadRecentList, and then fire a refresh, click, hover
 * or kernel event. Results are read back from the rows or from the lists kept in `state`, `menus`
 * and `cards`. Menu answers are queued before the click that uses them. Tables whose rows need
 * different state at load time build their own PageFixture for each row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../buddy/page_fixture.h"

using namespace Qt::StringLiterals;
using namespace panels_test;

namespace {

// setUpPeople() puts kBuddy, but not kStranger, into a folder and into state->buddies, so two rows
// of the same kPersonItem kind can be told apart as buddy and stranger. The decimal text 20009 is
// what the search and the nameless row are checked against.
constexpr DWORD kGroup = 700;
constexpr DWORD kDiscussion = 800;
constexpr DWORD kBuddy = 20001;
constexpr DWORD kStranger = 20009;

// GoogleTest builds a new fixture object for each test, so changes one test makes to its state do
// not reach the next. Protected inheritance lets the test bodies use the PageFixture members
// directly.
class RecentPanel : public ::testing::Test, protected PageFixture {
 protected:
  // A loaded page whose recent panel holds a buddy, a stranger, a group and a discussion.
  CRecentPanel& recent() {
    CContactPage& p = loaded();
    CRecentPanel& r = p.GetRecent();
    // Whatever loading put into the panel goes first, so the four rows below are its whole content
    // and FindEntry cannot hit a leftover.
    r.ClearEntries();
    r.AddEntry(CContactListCtrl::kPersonItem, kBuddy, u"张三"_s, 4);
    r.AddEntry(CContactListCtrl::kPersonItem, kStranger, u"路人"_s, 3);
    r.AddEntry(CContactListCtrl::kGroupItem, kGroup, u"G"_s, 2);
    r.AddEntry(CContactListCtrl::kDiscussItem, kDiscussion, u"D"_s, 1);
    return r;
  }
  const tagListItem& entry(CRecentPanel& r, int kind, DWORD id) {
    const int index = r.FindEntry(kind, id);
    // EXPECT_GE reports a missing row but lets the test run on, so the clamp turns a negative
    // index into row 0 instead of reading before the list. The folder must not be empty, and the
    // reference should not be kept across a call that rebuilds the rows.
    EXPECT_GE(index, 0);
    return r.m_folders[0].items[std::max(index, 0)];
  }
  void setUpPeople() {
    // The buddy sits in folder 1, which leaves 12 as the one other folder it can be moved to.
    state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}};
    addContact(1, kBuddy, u"张三"_s);
    state->buddies.insert(kBuddy);
  }
};

TEST_F(RecentPanel, GroupEntryFollowsTheCommonAndOwnReceiveSettings) {
  struct Case {
    const char* what;
    BYTE common;
    BYTE own;
    DWORD unread;
    bool chatOpen;
    bool flashingBefore;
    QString text;
    bool flashingAfter;
  };
  // The common value is weighed first, and in these rows only 5 hands the decision to the group's
  // own value. Under 5, own 4 gives "G(3)", 0 flashes, 3 stops a flash and 7 leaves the flash as
  // it was. Under 6 the own value 3 does not stop anything: the row still flashes.
  const Case cases[] = {
      {"all without prompt: count, no flash", 7, 0, 3, false, true, u"G(3)"_s, false},
      {"own without prompt: count, no flash", 5, 4, 3, false, true, u"G(3)"_s, false},
      {"no unread: plain name", 7, 0, 0, false, false, u"G"_s, false},
      {"all with prompt: flashes", 6, 3, 3, false, false, u"G"_s, true},
      {"all with prompt, chat open: no flash", 6, 0, 3, true, false, u"G"_s, false},
      {"own with prompt: flashes", 5, 0, 3, false, false, u"G"_s, true},
      {"own refuses: stops", 5, 3, 3, false, true, u"G"_s, false},
      {"all refuse: stops", 9, 0, 3, false, true, u"G"_s, false},
      {"own setting unknown: unchanged", 5, 7, 3, false, true, u"G"_s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own page, with its state filled in before loaded(), so neither a flash nor
    // an open session carries over from the row before.
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}};
    f.state->groups[kGroup] = GroupFacts{u"G"_s, c.own, false, false};
    f.state->commonPrior = c.common;
    f.state->unread[{u"group"_s, kGroup}] = c.unread;
    if (c.chatOpen) f.state->openSessions.insert({kGroup, kChatSessionGroup});
    CRecentPanel& r = f.loaded().GetRecent();
    r.ClearEntries();
    // The row starts under another name, so finding "G" afterwards proves that the refresh rewrote
    // the text, even in the row where the flash stays unchanged.
    r.AddEntry(CContactListCtrl::kGroupItem, kGroup, u"旧名"_s, 1);
    if (c.flashingBefore) r.StartFlash(CContactListCtrl::kGroupItem, kGroup);
    r.RefreshGroup(kGroup);
    const tagListItem& item = r.m_folders[0].items[0];
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.flashFlag != 0, c.flashingAfter);
  }
}

TEST_F(RecentPanel, StoppingAGroupFlashOnRefreshKeepsItForTheNextRebuild) {
  state->folders = {{1, u"我的好友"_s}};
  state->groups[kGroup] = GroupFacts{u"G"_s, 0, false, false};
  state->commonPrior = 7;
  CRecentPanel& r = recent();
  r.StartFlash(CContactListCtrl::kGroupItem, kGroup);
  r.RefreshGroup(kGroup);
  // A flash lives in two places: the flag on the row and the panel's flash list. The refresh
  // clears the first and leaves the second, so one entry is still listed while the row is quiet.
  EXPECT_EQ(entry(r, CContactListCtrl::kGroupItem, kGroup).flashFlag, 0);
  EXPECT_EQ(r.FlashList().size(), 1u);
}

TEST_F(RecentPanel, UnknownGroupKeepsItsEntry) {
  state->folders = {{1, u"我的好友"_s}};
  // No GroupFacts are stored for kGroup here, so the "G" checked below can only be the text
  // AddEntry gave the row.
  CRecentPanel& r = recent();
  r.RefreshGroup(kGroup);
  EXPECT_EQ(entry(r, CContactListCtrl::kGroupItem, kGroup).text, u"G"_s);
}

TEST_F(RecentPanel, DiscussionEntryFollowsItsReceiveSetting) {
  struct Case {
    DWORD type;
    bool chatOpen;
    QString text;
    bool flashing;
  };
  // Types 2 and 3 put the unread count into the text and do not flash. Type 0 flashes under the
  // plain name, unless the discussion's chat is already open.
  const Case cases[] = {
      {2, false, u"讨论(2)"_s, false},
      {3, false, u"讨论(2)"_s, false},
      {0, false, u"讨论"_s, true},
      {0, true, u"讨论"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}};
    f.state->discussNames[kDiscussion] = u"讨论"_s;
    f.state->discussTypes[kDiscussion] = c.type;
    f.state->unread[{u"discuss"_s, kDiscussion}] = 2;
    if (c.chatOpen) f.state->openSessions.insert({kDiscussion, kChatSessionDiscussion});
    CRecentPanel& r = f.loaded().GetRecent();
    r.ClearEntries();
    r.AddEntry(CContactListCtrl::kDiscussItem, kDiscussion, u"D"_s, 1);
    r.RefreshDiscuss(kDiscussion);
    EXPECT_EQ(r.m_folders[0].items[0].text, c.text);
    EXPECT_EQ(r.m_folders[0].items[0].flashFlag != 0, c.flashing);
  }
}

TEST_F(RecentPanel, DoubleClickOpensTheSessionOfTheEntryKind) {
  setUpPeople();
  CRecentPanel& r = recent();
  // This fifth row is double-clicked as well but must open nothing, which is why five clicks leave
  // four sessions.
  r.AddEntry(CRecentPanel::kStrangerItem, 20010, u"陌生"_s, 0);
  for (const auto& [kind, id] : std::vector<std::pair<int, DWORD>>{{CContactListCtrl::kPersonItem, kBuddy},
                                                                   {CContactListCtrl::kPersonItem, kStranger},
                                                                   {CContactListCtrl::kGroupItem, kGroup},
                                                                   {CContactListCtrl::kDiscussItem, kDiscussion},
                                                                   {CRecentPanel::kStrangerItem, 20010}})
    r.OnItemDblClick(0, r.FindEntry(kind, id));
  // ASSERT rather than EXPECT, because the loop below indexes `opened` up to the expected size.
  ASSERT_EQ(state->opened.size(), 4u);
  // The stranger's row has the buddy's kind, yet opens a temporary session, and it is the one case
  // where toUin carries a number instead of 0.
  const std::vector<std::tuple<DWORD, LONG, DWORD>> expected{{kBuddy, kChatSessionBuddy, 0},
                                                             {kStranger, kChatSessionTemp, kStranger},
                                                             {kGroup, kChatSessionGroup, 0},
                                                             {kDiscussion, kChatSessionDiscussion, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(state->opened[i].key, std::get<0>(expected[i])) << i;
    EXPECT_EQ(state->opened[i].type, std::get<1>(expected[i])) << i;
    EXPECT_EQ(state->opened[i].toUin, std::get<2>(expected[i])) << i;
  }
}

TEST_F(RecentPanel, GroupMenuDependsOnTheUsersRoleAndGraysServerCommandsOffline) {
  state->folders = {{1, u"我的好友"_s}};
  struct Case {
    const char* what;
    bool admin;
    bool owner;
    std::vector<UINT> ids;
  };
  // 124 appears for administrators and owners but not for members, and the owner gets 132 where
  // the others get 127. The order of the ids is compared too.
  const Case cases[] = {
      {"member", false, false, {122, 123, 106, 128, 129, 130, 126, 120, 121, 127}},
      {"administrator", true, false, {122, 123, 124, 106, 128, 129, 130, 126, 120, 121, 127}},
      {"owner", false, true, {122, 123, 124, 106, 128, 129, 130, 126, 120, 121, 132}},
  };
  CRecentPanel& r = recent();
  const int index = r.FindEntry(CContactListCtrl::kGroupItem, kGroup);
  for (const Case& c : cases) {
    // The facts are swapped under the same row between clicks, so the menu has to be built from
    // the current state on each click. The own value 4 is what makes 129 the checked entry.
    state->groups[kGroup] = GroupFacts{u"G"_s, 4, c.admin, c.owner};
    r.OnItemRClick(5, 5, 0, index);
    EXPECT_EQ(menus.lastIds(), c.ids) << c.what;
    EXPECT_TRUE(menus.find(129)->checked) << c.what;
    EXPECT_FALSE(menus.find(128)->checked) << c.what;
  }
  // The group still has the owner's facts from the last pass of the loop, so 124 and 132 are in
  // the menu and can be looked up below.
  state->statuses[kSelf] = 0;
  r.OnItemRClick(5, 5, 0, index);
  for (UINT id : {122u, 106u, 132u}) EXPECT_TRUE(menus.find(id)->grayed) << id;
  for (UINT id : {123u, 124u, 126u, 120u, 121u}) EXPECT_FALSE(menus.find(id)->grayed) << id;

  // Without facts for the group no menu may appear. The test compares the count of menus shown,
  // since the last menu would still be the old one.
  state->groups.clear();
  const size_t shown = menus.shown.size();
  r.OnItemRClick(5, 5, 0, index);
  EXPECT_EQ(menus.shown.size(), shown);
}

TEST_F(RecentPanel, GroupCommands) {
  state->folders = {{1, u"我的好友"_s}};
  state->groups[kGroup] = GroupFacts{u"G"_s, 0, false, false};
  CRecentPanel& r = recent();
  const int index = r.FindEntry(CContactListCtrl::kGroupItem, kGroup);
  state->boxAnswer = E_FAIL;
  // One answer is used per click, in this order. 127 comes first and is declined through the
  // E_FAIL above, so the box appears once, quitGroups stays empty and the later commands still
  // run.
  menus.answers = {127, 130, 124, 123, 126, 120};
  for (int i = 0; i < 6; ++i) r.OnItemRClick(5, 5, 0, index);
  ASSERT_EQ(state->boxes.size(), 1u);
  EXPECT_EQ(state->boxes[0].text, u"您真的要退出该群吗?"_s);
  EXPECT_EQ(state->boxes[0].kind, 2);
  EXPECT_TRUE(state->quitGroups.empty());
  EXPECT_EQ(state->groupModes, (std::vector<std::pair<DWORD, BYTE>>{{kGroup, 3}}));
  EXPECT_EQ(state->groupOptions, (std::vector<std::pair<LONG, DWORD>>{{0, kGroup}}));  // 124 is not offered to a member
  EXPECT_EQ(state->calls, std::vector<std::string>{"record 群列表 700"});
  EXPECT_EQ(state->recentDeleted, (std::vector<std::pair<DWORD, BYTE>>{{kGroup, kRecentGroup}}));
  // The same command with an accepting answer now quits the group, which shows that the box's
  // result alone decided the earlier outcome.
  state->boxAnswer = S_OK;
  menus.answers = {127};
  r.OnItemRClick(5, 5, 0, index);
  EXPECT_EQ(state->quitGroups, std::vector<DWORD>{kGroup});
}

TEST_F(RecentPanel, StrangerBlackListEntryIsCheckedAndToggles) {
  setUpPeople();
  state->tempBlackList = {30000, kStranger, 30001};
  CRecentPanel& r = recent();
  const int index = r.FindEntry(CContactListCtrl::kPersonItem, kStranger);
  // Two answers serve the first two clicks; the third click, further down, has none left and only
  // shows the menu.
  menus.answers = {110, 110};
  r.OnItemRClick(5, 5, 0, index);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{104, 103, 119, 110, 111, 112}));
  // The check mark shows the list as it was when the menu opened: it is set here although the same
  // click then removes the stranger.
  EXPECT_TRUE(menus.find(110)->checked);
  EXPECT_EQ(state->tempBlackList, (std::vector<DWORD>{30000, 30001}));
  r.OnItemRClick(5, 5, 0, index);
  EXPECT_FALSE(menus.find(110)->checked);
  // Removal keeps the order of the other numbers, and adding appends at the end, so the stranger
  // moves from the middle to the last place after two toggles.
  EXPECT_EQ(state->tempBlackList, (std::vector<DWORD>{30000, 30001, kStranger}));

  state->statuses[kSelf] = 0;
  r.OnItemRClick(5, 5, 0, index);
  for (UINT id : {104u, 103u, 110u}) EXPECT_TRUE(menus.find(id)->grayed) << id;
  EXPECT_FALSE(menus.find(119)->grayed);
}

TEST_F(RecentPanel, AddingAStrangerLooksThePersonUpAndStartsTheAddFlow) {
  setUpPeople();
  CRecentPanel& r = recent();
  menus.answers = {103};
  r.OnItemRClick(5, 5, 0, r.FindEntry(CContactListCtrl::kPersonItem, kStranger));
  EXPECT_EQ(state->finds, std::vector<QString>{u"20009"_s});
  // The lookup answers later through this sink, so the test plays the reply itself; without a sink
  // the calls below would go through a null pointer.
  ASSERT_TRUE(state->findSink);
  auto reply = NewData();
  (void)reply->SetDword(u"dwUin", kStranger);
  (void)reply->SetStr(u"strUserName", u"路人");
  (void)reply->SetWord(u"wStatus", 1);
  (void)reply->SetInt64(u"qwBirth", -86400);
  // The sink returns S_OK for both results, so its return value does not tell them apart. What
  // does is addedContacts: -3 leaves it empty and -2 adds the person.
  EXPECT_EQ(state->findSink->OnResult(-3, 0, reply.get()), S_OK);
  EXPECT_TRUE(state->addedContacts.empty());
  EXPECT_EQ(state->findSink->OnResult(-2, 0, reply.get()), S_OK);
  ASSERT_EQ(state->addedContacts.size(), 1u);
  // A borrowed pointer, valid as long as addedContacts keeps its first element. The birth value is
  // negative so that a lost sign on the way from the reply would show.
  IBaseData* person = state->addedContacts[0].get();
  DWORD uin = 0;
  INT64 birth = 0;
  EXPECT_TRUE(SUCCEEDED(person->GetDword(u"dwUin", &uin)));
  EXPECT_TRUE(SUCCEEDED(person->GetInt64(u"qwBirth", &birth)));
  EXPECT_EQ(uin, kStranger);
  EXPECT_EQ(birth, -86400);
}

TEST_F(RecentPanel, BuddyMenuMovesToKernelFoldersOtherThanTheCurrentOne) {
  setUpPeople();
  CRecentPanel& r = recent();
  const int index = r.FindEntry(CContactListCtrl::kPersonItem, kBuddy);
  // The buddy is in folder 1 of {1, 12}, so a single move entry, 500, is offered and it stands for
  // folder 12, as the recorded move confirms.
  menus.answers = {500};
  r.OnItemRClick(5, 5, 0, index);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{104, 106, 500, 107, 119, 108, 109, 110, 120, 121, 111, 112}));
  EXPECT_EQ(state->moves, (std::vector<std::pair<DWORD, DWORD>>{{kBuddy, 12}}));
}

TEST_F(RecentPanel, ClearingEmptiesThePanelOnlyWhenTheRecentListWasCleared) {
  struct Case {
    const char* what;
    bool service;
    HRESULT result;
    bool emptied;
  };
  // The row without a service keeps the result S_OK, so the missing service is the sole reason its
  // entry stays.
  const Case cases[] = {
      {"cleared", true, S_OK, true},
      {"storage missing", true, E_FAIL, false},
      {"no service", false, S_OK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}};
    f.state->recentService = c.service;
    f.state->clearResult = c.result;
    CRecentPanel& r = f.loaded().GetRecent();
    r.ClearEntries();
    r.AddEntry(CContactListCtrl::kGroupItem, kGroup, u"G"_s, 1);
    f.menus.answers = {121};
    r.OnBlankRClick(5, 5);
    EXPECT_EQ(f.menus.lastIds(), std::vector<UINT>{121});
    EXPECT_EQ(r.GetItemCount(0) == 0, c.emptied);
  }
}

TEST_F(RecentPanel, ReloadListsPeopleAndDiscussionsAndRestoresFlashes) {
  setUpPeople();
  state->recentKeys[kRecentPerson] = {kBuddy, kStranger};
  state->recentKeys[kRecentDiscuss] = {kDiscussion, 801};  // 801 is unknown
  state->discussNames[kDiscussion] = u"讨论"_s;
  CContactPage& p = loaded();
  p.ReloadRecentList();
  CRecentPanel& r = p.GetRecent();
  // Two people and one named discussion make 3; 801 has no name in the state and gets no row. The
  // stranger does get one, under its number.
  ASSERT_EQ(r.GetItemCount(0), 3);
  EXPECT_EQ(entry(r, CContactListCtrl::kPersonItem, kStranger).text, u"20009"_s);
  CRect place;
  r.GetClientRect(&place);
  // The panel sizes itself to its rows, 48 for each, so three rows make 144.
  EXPECT_EQ(place.Height(), 3 * 48);

  // Kernel events carry the key as text, so the number is turned into a decimal string before it
  // is passed on.
  auto queued = [&](const QString& kind, DWORD key) {
    return p.OnMsgQueued(BStr(kind).get(), nullptr, BStr(QString::number(key)).get(), 1, 1);
  };
  EXPECT_EQ(queued(u"buddy"_s, kBuddy), S_OK);
  // The reload builds the rows anew, so a flag of 1 afterwards must have been restored from the
  // flash list. Unqueuing then has to clear both the list and the row.
  p.ReloadRecentList();
  EXPECT_EQ(entry(r, CContactListCtrl::kPersonItem, kBuddy).flashFlag, 1);
  EXPECT_EQ(p.OnMsgUnqueued(BStr(u"buddy"_s).get(), nullptr, BStr(u"20001"_s).get(), 0, 0), S_OK);
  EXPECT_TRUE(r.FlashList().empty());
  EXPECT_EQ(entry(r, CContactListCtrl::kPersonItem, kBuddy).flashFlag, 0);
}

TEST_F(RecentPanel, HoverShowsTheGroupOrPersonCardAndNothingForDiscussions) {
  setUpPeople();
  main.ShowWindow(SW_SHOW);
  CRecentPanel& r = recent();
  // The height fits four rows of 48, and the panel is rendered once before hoverHead reads a row's
  // rectangle.
  r.MoveWindow(0, 0, 200, 4 * 48);
  (void)r.Widget()->grab();
  const auto hoverHead = [&](int kind, DWORD id) {
    const int index = r.FindEntry(kind, id);
    const CRect& row = r.m_folders[0].items[index].rowRect;
    r.OnItemHover(0, index, row.left + 5, row.top + 5);
  };
  // The discussion comes first, while no card call has been recorded yet, so an empty list proves
  // that it caused none.
  hoverHead(CContactListCtrl::kDiscussItem, kDiscussion);
  EXPECT_TRUE(cards->calls.empty());
  EXPECT_FALSE(timers->IsRunning(static_cast<const CWnd*>(&r), CRecentPanel::kShowCardTimer));

  hoverHead(CContactListCtrl::kGroupItem, kGroup);
  timers->advance(500);
  hoverHead(CContactListCtrl::kPersonItem, kBuddy);
  timers->advance(500);
  // Each hover is given 500 of test time before the next step. The expected list has a refresh
  // before each show, and no hide between the group's card and the person's.
  EXPECT_EQ(cards->calls, (std::vector<std::string>{"group refresh 700", "group show 700", "person refresh 20001",
                                                    "person show 20001"}));
  // A click hides the cards at once.
  r.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(cards->calls.back(), "person hide 20001");
}

TEST_F(RecentPanel, KernelEventsThatChangeTheRecentListReloadIt) {
  state->folders = {{1, u"我的好友"_s}};
  CContactPage& p = loaded();
  struct Case {
    const char* what;
    std::function<HRESULT()> fire;
    bool reloads;
  };
  const Case cases[] = {
      {"recent list changed", [&] { return p.OnRecentChanged(20001, kRecentPerson); }, true},
      {"group list changed", [&] { return p.OnGroupEvent(3, kGroup, 0); }, true},
      {"group head changed", [&] { return p.OnGroupEvent(23, kGroup, 0); }, true},
      {"other group event", [&] { return p.OnGroupEvent(2, kGroup, 0); }, false},
      {"discussion gone", [&] { return p.OnDiscussEvent(104, kDiscussion, nullptr); }, true},
      {"other discussion event", [&] { return p.OnDiscussEvent(103, kDiscussion, nullptr); }, false},
      {"temporary session removed", [&] { return p.OnTempSessionRemoved(20009, nullptr); }, true},
  };
  DWORD next = 30000;
  for (const Case& c : cases) {
    // Each case first adds a key the panel has not seen. If the event reloads the list the row
    // count grows, otherwise it stays, so the count reveals the reload.
    state->recentKeys[kRecentPerson].push_back(next);
    const int before = p.GetRecent().GetItemCount(0);
    EXPECT_EQ(c.fire(), S_OK) << c.what;
    EXPECT_EQ(p.GetRecent().GetItemCount(0) > before, c.reloads) << c.what;
    // Without a reload the new key is taken out again, so the stored keys and the rows agree
    // before the next case.
    if (!c.reloads) state->recentKeys[kRecentPerson].pop_back();
    ++next;
  }
  // Of all the events fired, only the removed temporary session deletes a recent entry, and
  // without the recent service that same event reports E_FAIL.
  EXPECT_EQ(state->recentDeleted, (std::vector<std::pair<DWORD, BYTE>>{{20009, kRecentPerson}}));
  state->recentService = false;
  EXPECT_EQ(p.OnTempSessionRemoved(20009, nullptr), E_FAIL);
}

}  // namespace
