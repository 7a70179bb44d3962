/*
 * Drives CDlgGroupSelect over fake services: the tests open the dialog in one of three modes, feed
 * it selections, messages or button calls, and then read what came out. Input and outcome share
 * one PickerState. A test changes it before open, the dialog reads it through FakePickerServices,
 * and message boxes and discussion requests are recorded in it. Contacts picked for a group take
 * another way, as a window message to the opener. Result() stays 0 until the dialog ends, which is
 * how the tests tell a refusal from a close.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "picker/dlg_group_select.h"
#include "picker_fakes.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;
using namespace picker_test;

namespace {

constexpr DWORD kGroup = 500001;
constexpr DWORD kOtherGroup = 500002;
constexpr DWORD kDiscussion = 700001;

// People, folders and groups that the tests address by index: on the left of a creation dialog,
// folder 0 is 20001 and 20002, folder 1 is 20003, and folder 2 is kGroup. Changing an entry here
// shifts the pairs the tests pass to add. The fixture must outlive its dialogs, since they are
// given a raw pointer to opener.
struct PickerFixture {
  PickerFixture() {
    state->folderIds = {1, 2, 0x0FFFFFFF};
    state->folderNames = {{1, u"我的好友"_s}, {2, u"同学"_s}, {0x0FFFFFFF, u"最近联系人"_s}};
    // 29999 has no entry in contacts, so ContactInfo answers nothing for it and the left list must
    // leave it out.
    state->folderContacts = {{1, {20001, 20002, 29999}}, {2, {20003}}, {0x0FFFFFFF, {20004}}};
    state->contacts = {{20001, {u"甲"_s, 1}}, {20002, {u"乙"_s, 2}},   {20003, {u"丙"_s, 1}},
                       {20004, {u"丁"_s, 1}}, {40001, {u"群友"_s, 1}}, {kSelf, {u"我"_s, 1}}};
    state->buddies = {20001, 20002, 20003, 20004};
    state->groups[kGroup] = {u"股友群"_s, 1, {kSelf, 20001, 40001}};
    // Lists the user just as kGroup does, but with 0 instead of 1 as second value; the creation
    // test expects this group to be absent on the left.
    state->groups[kOtherGroup] = {u"旧群"_s, 0, {kSelf, 40002}};
  }

  // Each call wraps the same state in a new fake, so two dialogs of one fixture record into the
  // same place.
  std::unique_ptr<CDlgGroupSelect> open(LONG mode, DWORD target, IBaseArray* initial = nullptr) {
    auto dialog =
        std::make_unique<CDlgGroupSelect>(mode, target, initial, &opener, std::make_shared<FakePickerServices>(state));
    EXPECT_TRUE(dialog->Create(CDlgGroupSelect::kTemplateId, &opener));
    return dialog;
  }
  // Builds the initial members as (Uin, group) records; group 0 stands for somebody who was not
  // taken from a group.
  static ComPtr<IBaseArray> preset(std::initializer_list<std::pair<DWORD, DWORD>> members) {
    ComPtr<IBaseArray> array;
    EXPECT_TRUE(BaseData::CreateArray(array.Put()));
    for (const auto& [uin, group] : members) {
      ComPtr<IBaseData> record;
      EXPECT_TRUE(BaseData::CreateData(record.Put()));
      (void)record->SetDword(u"dwUin", uin);
      (void)record->SetDword(u"dwGroupID", group);
      (void)array->AddData(record.get());
    }
    return array;
  }
  // Keeps the order of the rows, so a comparison with the result checks the order as well as the
  // people.
  static std::vector<DWORD> uins(const tagSelectFolder& folder) {
    std::vector<DWORD> result;
    for (const tagSelectItem& item : folder.items) result.push_back(item.uin);
    return result;
  }
  // Selects the people in the left list and presses Add.
  void add(CDlgGroupSelect& dialog, std::initializer_list<std::pair<int, int>> picks) {
    // A pair is (folder index, item index), and item -1 is the folder's header, which stands for
    // all its people. Writing m_selection directly sends no selection message, so the state of the
    // Add button is not updated by this step.
    dialog.LeftList().m_selection = picks;
    dialog.OnAdd();
  }
  // The id must belong to a control of a created dialog, because the pointer is used unchecked.
  bool enabled(CDlgGroupSelect& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

  // Initialized before the constructor body runs, which already writes through it.
  std::shared_ptr<PickerState> state = std::make_shared<PickerState>();
  RecordingParent opener;
};

TEST(PickerDialogTest, CreationStartsWithTheUserAloneAndOffersBuddiesAndGroups) {
  PickerFixture f;
  auto dialog = f.open(kCreateDiscuss, 0);
  EXPECT_EQ(dialog->GetWindowText(), u"选择联系人"_s);
  // An ASSERT, because the next line indexes the folder.
  ASSERT_EQ(dialog->RightList().m_folders.size(), 1u);
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), std::vector<DWORD>{kSelf});
  EXPECT_FALSE(dialog->OkEnabled());
  EXPECT_FALSE(f.enabled(*dialog, IDOK));
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kAddId));
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kRemoveId));

  // Buddy folders without the hidden one and without people lacking a record; groups where
  // the user is a member, without the user, named with the Uin.
  const auto& left = dialog->LeftList().m_folders;
  // Two buddy folders and one group: folder 0x0FFFFFFF and kOtherGroup are both left out.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].name, u"我的好友"_s);
  EXPECT_EQ(f.uins(left[0]), (std::vector<DWORD>{20001, 20002}));
  EXPECT_EQ(left[1].name, u"同学"_s);
  EXPECT_EQ(left[2].name, u"股友群"_s);
  EXPECT_EQ(left[2].folderId, int(kGroup));
  EXPECT_EQ(f.uins(left[2]), (std::vector<DWORD>{20001, 40001}));
  EXPECT_EQ(left[2].items[1].text, u"群友(40001)"_s);
  EXPECT_NE(dialog->GetDlgItem(CDlgGroupSelect::kLeftListId), nullptr);
  EXPECT_NE(dialog->GetDlgItem(CDlgGroupSelect::kRightListId), nullptr);

  // Adding somebody enables OK; the people already chosen are not added twice.
  f.add(*dialog, {{0, 0}, {2, -1}});
  // The second value is the folder or group a person was picked from, and 0 for the user. 20001 is
  // reached twice, through folder 1 and through the group's header; the first pick wins, so it
  // keeps 1 and not kGroup.
  EXPECT_EQ(dialog->Chosen(), (std::vector<std::pair<DWORD, DWORD>>{{kSelf, 0}, {20001, 1}, {40001, kGroup}}));
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), (std::vector<DWORD>{kSelf, 20001, 40001}));
  EXPECT_TRUE(dialog->OkEnabled());
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kAddId));
}

TEST(PickerDialogTest, AddIsEnabledOnlyForPeopleNotChosenYet) {
  PickerFixture f;
  auto dialog = f.open(kCreateDiscuss, 0);
  std::vector<DWORD> selected{kSelf};
  // The message carries a pointer to the vector. SendMessage returns after the handler has run, so
  // a local vector lives long enough.
  dialog->SendMessage(CGroupSelectList::kSourceSelected, reinterpret_cast<WPARAM>(&selected));
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kAddId));
  // One person who is not chosen yet is enough, even next to the user, who already is.
  selected = {kSelf, 20002};
  dialog->SendMessage(CGroupSelectList::kSourceSelected, reinterpret_cast<WPARAM>(&selected));
  EXPECT_TRUE(f.enabled(*dialog, CDlgGroupSelect::kAddId));
  // Here wParam is a count and not a pointer: 2 enables Remove, 0 disables it.
  dialog->SendMessage(CGroupSelectList::kChosenSelected, 2);
  EXPECT_TRUE(f.enabled(*dialog, CDlgGroupSelect::kRemoveId));
  dialog->SendMessage(CGroupSelectList::kChosenSelected, 0);
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kRemoveId));
}

TEST(PickerDialogTest, InitialMembersStayAndRemovingEveryNewcomerDisablesOk) {
  PickerFixture f;
  // The preset array is a temporary that lives to the end of this statement, which covers both the
  // constructor and Create.
  auto dialog = f.open(kAddToDiscuss, kDiscussion, f.preset({{20001, 0}, {40001, kGroup}}).get());
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), (std::vector<DWORD>{20001, 40001}));
  EXPECT_FALSE(dialog->OkEnabled());

  // Row 1 of folder 0 is 20002, the one newcomer.
  f.add(*dialog, {{0, 1}});
  ASSERT_TRUE(dialog->OkEnabled());
  // Selects all three rows, yet just 20002 may go: the two initial members survive although they
  // are selected.
  dialog->RightList().m_selection = {{0, 0}, {0, 1}, {0, 2}};
  dialog->OnRemove();
  EXPECT_EQ(dialog->Chosen(), (std::vector<std::pair<DWORD, DWORD>>{{20001, 0}, {40001, kGroup}}));
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), (std::vector<DWORD>{20001, 40001}));
  EXPECT_FALSE(dialog->OkEnabled());
  EXPECT_FALSE(f.enabled(*dialog, IDOK));
}

TEST(PickerDialogTest, GroupSelectionHidesGroupsRefusesMembersAndSendsTheChosenUins) {
  PickerFixture f;
  auto dialog = f.open(kSelectForGroup, kGroup);
  // In this mode the user is not put on the right, unlike in creation.
  EXPECT_TRUE(dialog->RightList().m_folders[0].items.empty());
  ASSERT_EQ(dialog->LeftList().m_folders.size(), 2u);  // buddy folders only

  std::vector<DWORD> members{20001};
  dialog->SendMessage(CGroupSelectList::kSourceSelected, reinterpret_cast<WPARAM>(&members));
  EXPECT_FALSE(f.enabled(*dialog, CDlgGroupSelect::kAddId));

  // The header of folder 0 yields 20001 and 20002, of whom the first is refused; {1, 0} adds
  // 20003.
  f.add(*dialog, {{0, -1}, {1, 0}});  // 20001 is already in the group
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), (std::vector<DWORD>{20002, 20003}));
  dialog->OnOK();
  EXPECT_EQ(dialog->Result(), IDOK);
  ASSERT_EQ(f.opener.messages.size(), 1u);
  EXPECT_EQ(f.opener.messages[0].id, UM_PICKED_CONTACTS);
  // The parent copied the list when the message arrived, so it can still be compared after the
  // dialog has ended.
  EXPECT_EQ(f.opener.messages[0].uins, (std::vector<DWORD>{20002, 20003}));
  EXPECT_TRUE(f.state->created.empty());
  EXPECT_TRUE(f.state->added.empty());

  // Nothing chosen: nothing is sent.
  auto empty = f.open(kSelectForGroup, kGroup);
  empty->OnOK();
  EXPECT_EQ(empty->Result(), IDOK);
  // Still the one message of the first dialog, as both share the opener.
  EXPECT_EQ(f.opener.messages.size(), 1u);
}

// The limit is inclusive and counts the user: with nothing configured 100 people pass and 101 are
// refused, and with 5 configured 6 are refused.
TEST(PickerDialogTest, AddingToADiscussionKeepsToTheMemberLimit) {
  struct Case {
    std::optional<WORD> configured;
    int people;
    bool refused;
    QString text;
  } cases[] = {
      {std::nullopt, 101, true, u"选择的人数超过100人上限！"_s},
      {std::nullopt, 100, false, {}},
      {WORD(5), 6, true, u"选择的人数超过5人上限！"_s},
  };
  for (const Case& c : cases) {
    PickerFixture f;
    f.state->memberLimit = c.configured;
    f.state->discussions[kDiscussion] = {kSelf};
    ComPtr<IBaseArray> initial = f.preset({{kSelf, 0}});
    // Starts at 1 because the user is already in the array: for 101 people it adds 60001 to 60100.
    for (int i = 1; i < c.people; ++i) {
      ComPtr<IBaseData> record;
      ASSERT_TRUE(BaseData::CreateData(record.Put()));
      (void)record->SetDword(u"dwUin", DWORD(60000 + i));
      (void)initial->AddData(record.get());
    }
    auto dialog = f.open(kAddToDiscuss, kDiscussion, initial.get());
    // Initial members are kept even though the state has no contact record for 60001 and up.
    ASSERT_EQ(dialog->Chosen().size(), std::size_t(c.people));
    dialog->OnOK();
    if (c.refused) {
      ASSERT_EQ(f.state->boxes.size(), 1u);
      EXPECT_EQ(f.state->boxes[0].text, c.text);
      EXPECT_EQ(f.state->boxes[0].caption, u"提示"_s);
      EXPECT_EQ(f.state->boxes[0].kind, 1u);
      // A refusal leaves the dialog open with the choice untouched, so people can still be
      // removed.
      EXPECT_EQ(dialog->Result(), 0);
      EXPECT_EQ(dialog->Chosen().size(), std::size_t(c.people));
      EXPECT_TRUE(f.state->added.empty());
    } else {
      EXPECT_TRUE(f.state->boxes.empty());
      EXPECT_EQ(dialog->Result(), IDOK);
      ASSERT_EQ(f.state->added.size(), 1u);
      EXPECT_EQ(Members(f.state->added[0].second.get()).size(), std::size_t(c.people - 1));  // the user is in already
    }
  }
}

TEST(PickerDialogTest, MemberRecordsCarryTheGroupOnlyForPeopleWhoAreNotBuddies) {
  PickerFixture f;
  auto dialog = f.open(kCreateDiscuss, 0);
  f.add(*dialog, {{2, -1}, {1, 0}});  // 20001 (buddy) and 40001 from the group, 20003 from a folder
  dialog->OnOK();
  EXPECT_EQ(dialog->Result(), IDOK);
  ASSERT_EQ(f.state->created.size(), 1u);
  IBaseData* request = f.state->created[0].get();
  // The dialog keeps the very object it sent, not a copy.
  EXPECT_EQ(request, dialog->Request());
  // Starts non-empty so that the comparison below proves the field was read and is empty.
  QString name = u"x"_s;
  EXPECT_TRUE(BaseData::GetStr(request, u"strDiscussName", name));
  EXPECT_EQ(name, QString());
  ComPtr<IBaseArray> members;
  ASSERT_TRUE(SUCCEEDED(request->GetArray(u"arCreateDiscMemList", members.Put())));
  // A group member who is also a buddy joins as a buddy; buddies from folders too.
  EXPECT_EQ(Members(members.get()),
            (std::vector<Member>{{kSelf, 0, 0}, {20001, 0, 0}, {40001, 1, kGroup}, {20003, 0, 0}}));

  // An existing discussion gets only the people it lacks.
  PickerFixture g;
  g.state->discussions[kDiscussion] = {kSelf, 20001};
  auto adding = g.open(kAddToDiscuss, kDiscussion, g.preset({{kSelf, 0}, {20001, 0}}).get());
  // Row 1 of the group is 40001, who is no buddy and so is sent with relation 1 and the group's
  // number.
  g.add(*adding, {{2, 1}});
  adding->OnOK();
  ASSERT_EQ(g.state->added.size(), 1u);
  EXPECT_EQ(g.state->added[0].first, kDiscussion);
  EXPECT_EQ(Members(g.state->added[0].second.get()), (std::vector<Member>{{40001, 1, kGroup}}));
}

TEST(PickerDialogTest, MissingDiscussionServicesCloseWithoutSending) {
  // The creation service fails in both rounds, with the member service absent and then present.
  // The dialog still ends with IDOK, and nothing is recorded.
  for (bool discussService : {false, true}) {
    PickerFixture f;
    f.state->discussService = discussService;
    f.state->miscService = false;
    auto dialog = f.open(kCreateDiscuss, 0);
    f.add(*dialog, {{0, 0}});
    dialog->OnOK();
    EXPECT_EQ(dialog->Result(), IDOK);
    EXPECT_TRUE(f.state->created.empty());
    EXPECT_TRUE(f.state->added.empty());
  }
}

TEST(PickerDialogTest, CancelAsksToSaveOnlyWhenSomebodyWasAdded) {
  struct Case {
    bool addSomebody;
    HRESULT answer;
    std::size_t boxes;
    int result;
    std::size_t created;
  } cases[] = {
      {false, S_OK, 0, IDCANCEL, 0},
      {true, E_FAIL, 1, IDCANCEL, 0},
      {true, S_OK, 1, IDOK, 1},
  };
  for (const Case& c : cases) {
    PickerFixture f;
    f.state->boxAnswer = c.answer;
    auto dialog = f.open(kCreateDiscuss, 0);
    if (c.addSomebody) f.add(*dialog, {{0, 0}});
    dialog->OnCancel();
    ASSERT_EQ(f.state->boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(f.state->boxes[0].text, u"资料内容有修改，是否保存?"_s);
      // The question uses kind 2, while the notice about the member limit uses kind 1.
      EXPECT_EQ(f.state->boxes[0].kind, 2u);
    }
    EXPECT_EQ(dialog->Result(), c.result);
    EXPECT_EQ(f.state->created.size(), c.created);
  }
}

TEST(PickerDialogTest, ReturnUpAndDownGoToTheFocusedListAndNeverPressOk) {
  PickerFixture f;
  auto dialog = f.open(kCreateDiscuss, 0);
  // With OK disabled, a Return that does not close the dialog would prove nothing.
  f.add(*dialog, {{0, 0}});
  ASSERT_TRUE(dialog->OkEnabled());
  dialog->ShowWindow(SW_SHOW);
  dialog->Widget()->activateWindow();
  // Activation and focus arrive through the event loop, so both are awaited before a key is sent.
  ASSERT_TRUE(testing_support::runUntil([&] { return dialog->Widget()->isActiveWindow(); }));
  dialog->LeftList().SetFocus();
  ASSERT_TRUE(testing_support::runUntil([&] { return CWnd::GetFocus() == &dialog->LeftList(); }));
  dialog->LeftList().m_selection = {{0, -1}};
  dialog->LeftList().m_folders[0].collapsed = 1;

  MSG key{dialog->LeftList().GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(dialog->PreTranslateMessage(&key));
  EXPECT_EQ(dialog->Result(), 0);
  EXPECT_EQ(dialog->LeftList().m_folders[0].collapsed, 0);  // the list took the key
  key.wParam = VK_DOWN;
  EXPECT_TRUE(dialog->PreTranslateMessage(&key));
  // Return has unfolded the folder, so Down goes from the header to its first item.
  EXPECT_EQ(dialog->LeftList().m_selection, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(dialog->Result(), 0);
}

TEST(PickerDialogTest, ListNotificationsDriveAddAndRemove) {
  PickerFixture f;
  auto dialog = f.open(kCreateDiscuss, 0);
  dialog->LeftList().m_selection = {{1, 0}};
  // The activation message carries no people; the dialog takes them from the left list's
  // selection, here 20003.
  dialog->SendMessage(CGroupSelectList::kSourceActivated);
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), (std::vector<DWORD>{kSelf, 20003}));
  dialog->RightList().m_selection = {{0, 1}};
  dialog->SendMessage(CGroupSelectList::kChosenActivated);
  EXPECT_EQ(f.uins(dialog->RightList().m_folders[0]), std::vector<DWORD>{kSelf});
  dialog->LeftList().m_selection = {{1, 0}};
  // The same add once more, now through the button's command instead of the list's message.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgGroupSelect::kAddId, BN_CLICKED), 0);
  EXPECT_EQ(dialog->Chosen().size(), 2u);
  dialog->RightList().m_selection = {{0, 1}};
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgGroupSelect::kRemoveId, BN_CLICKED), 0);
  EXPECT_EQ(dialog->Chosen().size(), 1u);
}

}  // namespace
