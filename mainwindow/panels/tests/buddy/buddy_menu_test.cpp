/*
 * Drives the context menus of a contact page with scripted answers and checks which requests
 * arrive at the fake services. A test fills the shared state, loads the page, queues command ids
 * in menus.answers and opens a menu. The recorder notes the entries and returns the queued id if
 * it is enabled, then the page carries out the command and the fake writes it into the state.
 * Folders and contacts go in before loaded(), which reads them, and answers go in before the menu
 * opens, because the command has already run when the menu call returns.
 */
#include <gtest/gtest.h>

#include "buddy/group_edit.h"
#include "page_fixture.h"

using namespace Qt::StringLiterals;
using namespace panels_test;

namespace {

// GoogleTest builds a new object for each test, so state, menus and page start fresh every time.
class BuddyMenus : public ::testing::Test, protected PageFixture {
 protected:
  // Folder 1 with the own entry and 张三 (20001), folder 12 "同事" with 李四 (20002).
  CContactPage& standard() {
    state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}};
    addContact(1, 20001, u"张三"_s);
    addContact(12, 20002, u"李四"_s);
    return loaded();
  }
  // An absent status reads as 255, so the own contact counts as online until this stores 0. The
  // next menu opened picks it up without a reload.
  void goOffline() { state->statuses[kSelf] = 0; }
};

TEST_F(BuddyMenus, ContactMenuListsItsCommandsAndGraysWhatNeedsTheServerWhenOffline) {
  CContactPage& p = standard();
  const int folder12 = row(12);
  p.ShowContactMenu(20001, &p, 0, 0);
  // Move entries are numbered 500 plus the row of the target folder, and the recorder lists them
  // right after their parent 106. Folder 1 has no entry because the contact is already in it.
  const std::vector<UINT> withMove{104, 106, UINT(500 + folder12), 107, 119, 108, 109, 110, 111, 112};
  EXPECT_EQ(menus.lastIds(), withMove);
  for (UINT id : withMove) EXPECT_FALSE(menus.find(id)->grayed) << id;

  goOffline();
  p.ShowContactMenu(20001, &p, 0, 0);
  for (UINT id : {104u, 106u, 107u, 109u, 110u}) EXPECT_TRUE(menus.find(id)->grayed) << id;
  for (UINT id : {119u, 108u, 111u, 112u}) EXPECT_FALSE(menus.find(id)->grayed) << id;

  p.ShowContactMenu(kSelf, &p, 0, 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{117, 118}));

  // The count of shown menus is compared because lastIds() would go on returning the previous
  // menu.
  const size_t shown = menus.shown.size();
  p.ShowContactMenu(29999, &p, 0, 0);  // not in the list
  EXPECT_EQ(menus.shown.size(), shown);
}

TEST_F(BuddyMenus, MoveToMenuIsLeftOutWhenTheContactIsInTheOnlyNormalFolder) {
  state->folders = {{1, u"我的好友"_s}};
  addContact(1, 20001, u"张三"_s);
  CContactPage& p = loaded();
  p.ShowContactMenu(20001, &p, 0, 0);
  EXPECT_EQ(menus.find(106), nullptr);
}

TEST_F(BuddyMenus, MoveToEntryMovesTheContactToThatFolder) {
  CContactPage& p = standard();
  // The command carries a row index, but the request must carry the folder id: 500 + row(12) has
  // to end up as folder 12.
  menus.answers = {UINT(500 + row(12))};
  p.ShowContactMenu(20001, &p, 0, 0);
  EXPECT_EQ(state->moves, (std::vector<std::pair<DWORD, DWORD>>{{20001, 12}}));
}

TEST_F(BuddyMenus, DeletingAFriendAsksFirstAndDeletesOnlyOnConfirmation) {
  CContactPage& p = standard();
  // Both rounds raise the question, which gives two modals, but only the IDOK round may add to
  // deletedBuddies. The answer is queued again in each round because the recorder uses it up.
  for (INT_PTR answer : {INT_PTR(IDCANCEL), INT_PTR(IDOK)}) {
    state->modalAnswer = answer;
    menus.answers = {107};
    p.ShowContactMenu(20001, &p, 0, 0);
  }
  ASSERT_EQ(state->modals.size(), 2u);
  EXPECT_EQ(state->modals[0].caption, u"删除好友"_s);
  EXPECT_EQ(state->modals[0].text, u"你确定要删除以下好友吗?\r\n张三(20001)"_s);
  EXPECT_EQ(state->modals[0].kind, 3);
  EXPECT_EQ(state->deletedBuddies, std::vector<DWORD>{20001});
}

TEST_F(BuddyMenus, ContactCommandsReachTheirServices) {
  CContactPage& p = standard();
  struct Case {
    UINT command;
    std::string call;
  };
  const Case cases[] = {
      {108, "miniblog 20001"},
      {111, "record 我的好友 20001"},
      {112, "info 20001 1"},
      {119, "user page 20001"},
  };
  for (const Case& c : cases) {
    // Clearing first lets the comparison below prove that the command made exactly one recorded
    // call.
    state->calls.clear();
    menus.answers = {c.command};
    p.ShowContactMenu(20001, &p, 0, 0);
    EXPECT_EQ(state->calls, std::vector<std::string>{c.call}) << c.command;
  }
  // Opening a chat is recorded in state->opened and not in state->calls, so 104 is checked apart
  // from the table.
  menus.answers = {104};
  p.ShowContactMenu(20001, &p, 0, 0);
  ASSERT_EQ(state->opened.size(), 1u);
  EXPECT_EQ(state->opened[0].type, kChatSessionBuddy);
}

TEST_F(BuddyMenus, PutOutTogglesTheUinInTheSettingsList) {
  CContactPage& p = standard();
  // 30000 belongs to somebody else and has to survive both toggles.
  state->putOut = {30000};
  menus.answers = {110, 110};
  p.ShowContactMenu(20001, &p, 0, 0);
  EXPECT_EQ(state->putOut, (std::vector<DWORD>{30000, 20001}));
  p.ShowContactMenu(20001, &p, 0, 0);
  // The recorder took this entry while the uin was still listed, before the same command removed
  // it, so it is checked although the list no longer holds 20001.
  EXPECT_TRUE(menus.find(110)->checked);
  EXPECT_EQ(state->putOut, std::vector<DWORD>{30000});
}

TEST_F(BuddyMenus, FolderMenuGraysDeletionOfTheDefaultAndRecentRowsAndEverythingOffline) {
  CContactPage& p = standard();
  // Commands that do not apply are grayed and not removed, so the same order holds for each row
  // tested.
  const std::vector<UINT> order{113, 114, 115, 116, 100, 101, 102, 103};
  struct Case {
    int folderId;
    bool deletable;
  };
  for (const Case c : {Case{1, false}, Case{kRecent, false}, Case{12, true}}) {
    p.ShowFolderMenu(row(c.folderId), 0, 0);
    EXPECT_EQ(menus.lastIds(), order) << c.folderId;
    EXPECT_EQ(menus.find(101)->grayed, !c.deletable) << c.folderId;
    EXPECT_TRUE(menus.find(114)->checked);  // big heads
  }
  goOffline();
  p.ShowFolderMenu(row(12), 0, 0);
  for (UINT id : {116u, 100u, 101u, 102u, 103u}) EXPECT_TRUE(menus.find(id)->grayed) << id;
  EXPECT_FALSE(menus.find(113)->grayed);
}

TEST_F(BuddyMenus, DiscussionFromAFolderTakesAtMostOneHundredPeople) {
  struct Case {
    int people;
    bool created;
    bool refused;
  };
  // The two sides of the limit: 100 people are accepted, 101 are refused with a message and no
  // request.
  for (const Case c : {Case{100, true, false}, Case{101, false, true}}) {
    // Each case gets its own fixture, so the recorded lists start empty. Its recorder takes over
    // from the outer one and hands back at the end of the round.
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}};
    for (int i = 0; i < c.people; ++i) f.addContact(12, 30000 + DWORD(i), u"人"_s + QString::number(i));
    CContactPage& p = f.loaded();
    f.menus.answers = {116};
    p.ShowFolderMenu(f.row(12), 0, 0);
    ASSERT_EQ(f.state->discussRequests.size(), c.created ? 1u : 0u) << c.people;
    ASSERT_EQ(f.state->boxes.size(), c.refused ? 1u : 0u) << c.people;
    if (c.refused) {
      EXPECT_EQ(f.state->boxes[0].caption, u"提示"_s);
      EXPECT_EQ(f.state->boxes[0].text, u"选择的人数超过100人上限!"_s);
      EXPECT_EQ(f.state->boxes[0].kind, 1);
    } else {
      IBaseData* request = f.state->discussRequests[0].get();
      ComPtr<IBaseArray> members;
      ASSERT_TRUE(SUCCEEDED(request->GetArray(u"arCreateDiscMemList", members.Put())));
      UINT count = 0;
      ASSERT_TRUE(SUCCEEDED(members->GetCount(&count)));
      // The folder holds 100 contacts and the request 100 members, so the own uin is not added to
      // the list.
      EXPECT_EQ(count, 100u);
      ComPtr<IBaseData> first;
      ASSERT_TRUE(SUCCEEDED(members->GetData(0, first.Put())));
      DWORD uin = 0;
      // Starts at a value other than the expected 0, so the check passes only if GetByte really
      // wrote the field.
      BYTE relation = 9;
      EXPECT_TRUE(SUCCEEDED(first->GetDword(u"dwMemUin", &uin)));
      EXPECT_TRUE(SUCCEEDED(first->GetByte(u"@cRelation", &relation)));
      EXPECT_EQ(relation, 0);
    }
  }
}

TEST_F(BuddyMenus, DiscussionFromAFolderWithOnlyTheOwnEntryDoesNothing) {
  // No contact is added, so there is nobody to invite; the command must then end without a request
  // and without a message.
  state->folders = {{1, u"我的好友"_s}};
  CContactPage& p = loaded();
  menus.answers = {116};
  p.ShowFolderMenu(row(1), 0, 0);
  EXPECT_TRUE(state->discussRequests.empty());
  EXPECT_TRUE(state->boxes.empty());
}

TEST_F(BuddyMenus, RenamingInPlaceSendsOnlyAChangedNonEmptyName) {
  CContactPage& p = standard();
  // Runs one whole rename: open the editor, check its starting text, type, then finish with Return
  // or by losing focus. The editor must be gone afterwards, whatever became of the name.
  const auto edit = [&](const QString& text, UINT key) {
    p.BeginRenameFolder(row(12));
    homedeck::panels::CGroupEdit* editor = p.FolderEdit();
    EXPECT_NE(editor, nullptr);
    if (!editor) return;
    // Still the old name in each round, because the fake records a rename without changing
    // state->folders.
    EXPECT_EQ(editor->InitialText(), u"同事"_s);
    editor->SetWindowText(text);
    editor->SendMessage(key, key == WM_KEYDOWN ? VK_RETURN : 0, 0);
    EXPECT_EQ(p.FolderEdit(), nullptr);
  };
  edit(u"同事"_s, WM_KEYDOWN);  // unchanged
  EXPECT_TRUE(state->renamedFolders.empty());
  edit(u"   "_s, WM_KILLFOCUS);  // emptied, then left
  // Three blanks count as an empty name, so the user gets a message and no request is sent.
  ASSERT_EQ(state->modals.size(), 1u);
  EXPECT_EQ(state->modals[0].text, u"分组名称不能为空!"_s);
  EXPECT_TRUE(state->renamedFolders.empty());
  edit(u" 朋友 "_s, WM_KILLFOCUS);
  edit(u"老同学"_s, WM_KEYDOWN);
  // Blanks around the name are cut before sending: " 朋友 " goes out as "朋友".
  EXPECT_EQ(state->renamedFolders, (std::vector<std::pair<DWORD, QString>>{{12, u"朋友"_s}, {12, u"老同学"_s}}));
}

TEST_F(BuddyMenus, BlankMenuAddsAFolderThroughTheNameDialogAndSwitchesHeadModes) {
  CContactPage& p = standard();
  state->typedFolderName = u" 新组 "_s;
  // Two answers serve three openings. The third finds the queue empty and chooses nothing, which
  // leaves its check marks to be read.
  menus.answers = {100, 115};
  p.OnBlankRClick(5, 5);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{100, 113, 114, 115}));
  EXPECT_EQ(state->addedFolders, std::vector<QString>{u"新组"_s});
  p.OnBlankRClick(5, 5);
  EXPECT_EQ(p.m_headMode, 1);
  EXPECT_EQ(state->headModesStored, std::vector<DWORD>{1});
  p.OnBlankRClick(5, 5);
  EXPECT_TRUE(menus.find(115)->checked);
  EXPECT_FALSE(menus.find(114)->checked);
}

TEST_F(BuddyMenus, ContactDroppedOnTheRecentRowStaysWhereItWas) {
  CContactPage& p = standard();
  int folder = -1, item = -1;
  ASSERT_TRUE(p.FindItem(20001, folder, item));
  // Nothing moves on this drop, so folder and item still point at the contact for the next one.
  p.OnItemDropped(folder, item, row(kRecent));
  EXPECT_TRUE(state->moves.empty());
  p.OnItemDropped(folder, item, row(12));
  EXPECT_EQ(state->moves, (std::vector<std::pair<DWORD, DWORD>>{{20001, 12}}));
}

TEST_F(BuddyMenus, FoldersThatComeOrGoWhileAMenuIsOpenDoNotRedirectItsCommand) {
  state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}, {14, u"空组"_s}};
  addContact(1, 20001, u"张三"_s);
  CContactPage& p = loaded();
  // Drops folder 12 while the menu is open, which can shift the rows below it. The command must
  // still hit the folder the menu was opened for, not the row that now has its old index.
  menus.whileOpen = [&] {
    state->folders.erase(12);
    (void)p.OnFolderEvt(12);
  };
  menus.answers = {101};
  p.ShowFolderMenu(row(14), 0, 0);
  EXPECT_EQ(state->deletedFolders, std::vector<DWORD>{14});

  // Restores both folders, since whileOpen is still set and removes folder 12 again during the
  // next menu.
  for (const auto& [id, name] : {std::pair(12, u"同事"_s), std::pair(14, u"空组"_s)}) {
    state->folders[DWORD(id)] = name;
    (void)p.OnFolderEvt(DWORD(id));
  }
  // The id is worked out with folder 12 present, so it must lead to 14 even though row(14) may
  // differ once the menu closes.
  menus.answers = {UINT(500 + row(14))};
  p.ShowContactMenu(20001, &p, 0, 0);
  EXPECT_EQ(state->moves, (std::vector<std::pair<DWORD, DWORD>>{{20001, 14}}));
}

TEST_F(BuddyMenus, FolderRequestsOfThePage) {
  CContactPage& p = standard();
  EXPECT_EQ(p.DeleteFolder(5), E_FAIL);
  // Added to the state without an event, so the page has been given no row for it; the delete
  // succeeds all the same.
  state->folders[14] = u"空组"_s;
  EXPECT_EQ(p.DeleteFolder(14), S_OK);  // empty: at once
  EXPECT_TRUE(state->modals.empty());
  // Cancelling also returns S_OK, so only deletedFolders, with a single 12, tells the two answers
  // apart.
  state->modalAnswer = IDCANCEL;
  EXPECT_EQ(p.DeleteFolder(12), S_OK);
  state->modalAnswer = IDOK;
  EXPECT_EQ(p.DeleteFolder(12), S_OK);
  EXPECT_EQ(state->deletedFolders, (std::vector<DWORD>{14, 12}));
  ASSERT_EQ(state->modals.size(), 2u);
  EXPECT_EQ(state->modals[0].caption, u"删除分组"_s);
  EXPECT_EQ(state->modals[0].kind, 3);

  state->modals.clear();
  // A full folder list is reported to the user and still returns S_OK.
  state->addFolderResult = CContactPage::kFolderLimitReached;
  const size_t rowsBefore = p.m_folders.size();
  EXPECT_EQ(p.AddFolder(u"满"_s), S_OK);
  ASSERT_EQ(state->modals.size(), 1u);
  EXPECT_EQ(state->modals[0].caption, u"提示"_s);
  EXPECT_EQ(state->modals[0].text, u"分组已满！"_s);
  EXPECT_EQ(p.m_folders.size(), rowsBefore);

  // Any other failure drops the row still waiting for its id.
  p.CContactListCtrl::AddFolder(u"新组"_s, -1, 0, 1);
  state->addFolderResult = E_FAIL;
  EXPECT_EQ(p.AddFolder(u"新组"_s), S_OK);
  EXPECT_EQ(p.FindFolder(-1), -1);
  EXPECT_EQ(p.m_folders.size(), rowsBefore);

  EXPECT_EQ(p.MoveContact(0, 12), E_NOTIMPL);
}

}  // namespace
