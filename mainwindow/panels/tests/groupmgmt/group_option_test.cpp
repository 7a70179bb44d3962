// The group management dialog over the fakes: saving sends exactly the pending member
// changes and closes once every reply succeeded, member-only users, the name check, the
// failure answers, the save question, the dialog filled from a request record, the pages'
// change messages and the head-edit link.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "groupmgmt/group_option_dlg.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt_fakes.h"
#include "interfaces/homedeck.h"
#include "port/ui/commctrl.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace groupmgmt_test;
using namespace homedeck::groupmgmt;

namespace {

// Drives one management dialog per test over a fake group of three members. The open() helper
// brings the dialog to a page with its member list loaded, and the other helpers select rows, type
// and click as a user would. Saving leaves callbacks in the fake group that the test answers by
// hand, so the order and outcome of the replies are its choice. Delays pass only when the test
// advances the manual clock. A closed dialog is known by its group number in services->forgotten.
class GroupOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group = services->group();
    // The user starts as the owner, and so may change members and information. A test that needs
    // an ordinary member has to move the ownership before open().
    group->members = {{kSelf, u"me"_s, 1, false, true}, {30, u"a"_s, 0, false, false}, {40, u"b"_s, 1, false, false}};
    homedeck::GroupOptionDialog* made = NewGroupOptionDialog(kGroup, services);
    ASSERT_TRUE(made);
    dialog = dynamic_cast<CDlgGroupOption*>(made);
    ASSERT_TRUE(dialog);
    guard = dialog->LifeGuard();
  }
  void TearDown() override {
    // A closed dialog deletes itself from the event loop; one still open is deleted here.
    if (services->forgotten.empty()) delete dialog;
    // Running the event loop is what carries out a closed dialog's deferred deletion. After the
    // explicit delete the guard is null at once, so the check holds on both paths.
    EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
  }

  // Opens the dialog as the manager does for a member and lets the member page load.
  void open(LONG page) {
    dialog->OpenOnPage(page);
    dialog->ShowWindow(SW_SHOW);
    // The member list fills from a timer, so the page has to be selected and the clock moved on
    // before rows exist. This happens whatever page the test wants, and only then is that one
    // selected.
    dialog->SelectPage(1);
    timers->advance(800);
    dialog->MemberPage().Render();
    dialog->SelectPage(page);
  }
  // Replaces the selection: a row whose item data, the member's number, is not in uins is
  // deselected. A number without a row is ignored.
  void select(const std::vector<DWORD>& uins) {
    CListCtrlEx& list = dialog->MemberPage().List();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const bool chosen = std::find(uins.begin(), uins.end(), DWORD(list.GetItemData(i))) != uins.end();
      (void)list.SetItemState(i, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
  // Goes through the inner line edit, as a change of its text is what marks the dialog as
  // modified. The id must name an edit on the information page, since the cast is not checked.
  void typeInto(int id, const QString& text) {
    auto* edit = static_cast<CEdit*>(dialog->InfoPage().GetDlgItem(id));
    ASSERT_TRUE(edit);
    edit->GetLineEdit()->setText(text);
  }
  void click(CWnd& page, int id) { (void)page.GetDlgItem(id)->SendMessage(BM_CLICK); }
  bool closed() const { return !services->forgotten.empty(); }
  bool applyEnabled() { return dialog->GetDlgItem(kIdApply)->IsWindowEnabled() != FALSE; }

  testing_support::ScopedManualClock timers;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  FakeGroup* group = nullptr;
  CDlgGroupOption* dialog = nullptr;
  QPointer<QObject> guard;
};

TEST_F(GroupOptionTest, SavingKeepsMembersWhoJoinedAfterLoadingAndClosesWhenEveryReplySucceeded) {
  open(1);
  EXPECT_EQ(dialog->PageCount(), 3);
  EXPECT_EQ(group->memberInfoRequests, 1);
  select({40});
  dialog->MemberPage().OnDeleteMembers();
  EXPECT_TRUE(dialog->Modified());
  EXPECT_TRUE(applyEnabled());

  // 50 joins while the dialog is open; the page never heard of it.
  group->members.push_back({50, u"late"_s, 0, false, false});
  dialog->OnOK();
  // The page's list is now the user and 30, while the group holds the user, 30, 40 and 50.
  // Comparing the two would delete {40, 50}; sending the recorded change deletes only {40}.
  EXPECT_EQ(group->deleted, std::vector<std::vector<DWORD>>{{40}});
  EXPECT_TRUE(group->added.empty());
  // An owner's save carries the information request too, even though no field was edited, so two
  // replies are due.
  EXPECT_EQ(group->modifyCount, 1);

  // The information is confirmed first: the deletion is still out, so the dialog stays.
  Answer(group->modifyCallback, GroupResult::Success);
  timers->advance(CDlgGroupOption::kCloseDelayMs);
  EXPECT_FALSE(closed());
  Answer(group->deleteCallback, GroupResult::Success);
  // The delay counts from the last successful reply, not from OnOK(): the full delay that passed
  // above did not count. One millisecond short the dialog is still there, and the next one closes
  // it.
  timers->advance(CDlgGroupOption::kCloseDelayMs - 1);
  EXPECT_FALSE(closed());
  timers->advance(1);
  EXPECT_EQ(services->forgotten, std::vector<DWORD>{kGroup});
}

TEST_F(GroupOptionTest, AFailedMemberRequestKeepsTheDialogOpenAndIsSentAgain) {
  open(1);
  services->contacts[60] = {u"new"_s, 1};
  select({40});
  dialog->MemberPage().OnDeleteMembers();
  (void)dialog->MemberPage().OnMembersChosen({60});
  dialog->OnOK();
  EXPECT_EQ(group->deleted, std::vector<std::vector<DWORD>>{{40}});
  EXPECT_EQ(group->added, std::vector<std::vector<DWORD>>{{60}});

  Answer(group->deleteCallback, GroupResult::Success);
  Answer(group->modifyCallback, GroupResult::Success);
  Answer(group->addCallback, GroupResult::Failed, 0x10001);
  timers->advance(1000);
  EXPECT_FALSE(closed());
  EXPECT_EQ(services->boxTexts(), std::vector<QString>{u"添加成员失败!"_s});
  EXPECT_TRUE(dialog->Modified());
  EXPECT_TRUE(applyEnabled());

  // Only the addition is still pending.
  dialog->OnOK();
  // A confirmed change is no longer pending, so the deletion count stays at 1, while the
  // unconfirmed addition goes out a second time.
  EXPECT_EQ(group->deleted.size(), 1u);
  EXPECT_EQ(group->added, (std::vector<std::vector<DWORD>>{{60}, {60}}));
  Answer(group->addCallback, GroupResult::Success);
  Answer(group->modifyCallback, GroupResult::Success);
  timers->advance(CDlgGroupOption::kCloseDelayMs);
  EXPECT_TRUE(closed());
}

TEST_F(GroupOptionTest, AMemberChangesOnlyTheOwnReceiveSetting) {
  group->members[0].owner = false;
  group->members.push_back({1, u"owner"_s, 1, false, true});
  open(2);
  CDlgGroupSetting& settings = dialog->SettingPage();
  EXPECT_EQ(settings.ReceiveIndex(), 1);  // "cReceiveMsgType" 4
  EXPECT_EQ(settings.JoinOption(), 2u);
  EXPECT_FALSE(settings.GetDlgItem(kIdJoinOption1)->IsWindowEnabled());
  auto* name = static_cast<CEdit*>(dialog->InfoPage().GetDlgItem(kIdName));
  EXPECT_TRUE(name->GetStyle() & ES_READONLY);
  EXPECT_EQ(name->GetWindowText(), u"Class A"_s);
  EXPECT_EQ(dialog->InfoPage().GetDlgItem(kIdNotice)->GetWindowText(), u"<b>notice</b>"_s);
  // Above 2147483647, the largest signed 32-bit value; formatted as signed, the number would read
  // -294967295.
  EXPECT_EQ(dialog->InfoPage().GetDlgItem(kIdGroupNumber)->GetWindowText(), u"4000000001"_s);
  EXPECT_EQ(dialog->InfoPage().GetDlgItem(kIdOwner)->GetWindowText(), u"name of 1"_s);

  click(settings, kIdReceiveQuiet);  // the remembered choice: no change
  EXPECT_FALSE(dialog->Modified());
  click(settings, kIdReceiveRefuse);
  EXPECT_TRUE(dialog->Modified());
  dialog->OnOK();
  // The setting's own value is sent, not the button's index: the loaded 4 stood at index 1, and
  // refusing goes out as 3.
  EXPECT_EQ(group->receiveTypes, std::vector<BYTE>{3});
  EXPECT_EQ(group->modifyCount, 0);
  // With no reply to wait for, the dialog closes within OnOK(), without any clock advance.
  EXPECT_TRUE(closed());
}

TEST_F(GroupOptionTest, AnEmptyNameIsRefusedAndShowsTheInformationPage) {
  open(2);
  typeInto(kIdName, QString());
  EXPECT_TRUE(dialog->Modified());
  dialog->OnOK();
  EXPECT_EQ(services->boxTexts(), std::vector<QString>{u"群名称不能为空!"_s});
  // The check comes before any request, so a refused save leaves the group untouched. The dialog
  // was opened on page 2, which makes the jump to page 0 visible.
  EXPECT_EQ(group->modifyCount, 0);
  EXPECT_EQ(dialog->CurrentPage(), 0);
  EXPECT_TRUE(dialog->InfoPage().IsWindowVisible());
  EXPECT_FALSE(closed());
}

TEST_F(GroupOptionTest, ApplyAndTheInformationReplies) {
  open(0);
  typeInto(kIdNotice, u"<b>loaded</b> again"_s);
  ASSERT_TRUE(applyEnabled());
  struct Case {
    LONG code;
    DWORD retCode;
    HRESULT sent;
    QString box;
  };
  for (const Case& c : {Case{GroupResult::Failed, 0x10025, S_OK, u"text:InvalidGroupInfo"_s},
                        Case{GroupResult::FailedWithPrompt, 0x10001, S_OK, u"群资料更新失败!"_s},
                        Case{0, 0, E_FAIL, u"网络连接超时，请重试！\n(错误码:0x00000002)"_s}}) {
    services->boxes.clear();
    group->modifyResult = c.sent;
    (void)dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdApply, BN_CLICKED), 0);
    EXPECT_FALSE(applyEnabled());
    // When sending failed there is no reply to answer, and the box has to come from the failed
    // call alone.
    if (c.sent == S_OK) Answer(group->modifyCallback, c.code, c.retCode);
    EXPECT_EQ(services->boxTexts(), std::vector<QString>{c.box});
    // A failure keeps the edit pending, which is why the next round can apply again without
    // typing.
    EXPECT_TRUE(dialog->Modified());
  }
  group->modifyResult = S_OK;
  (void)dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdApply, BN_CLICKED), 0);
  Answer(group->modifyCallback, GroupResult::Success);
  EXPECT_FALSE(dialog->Modified());
  EXPECT_EQ(dialog->GetWindowText(), u"群组管理-Group 4000000001"_s);
  timers->advance(1000);
  EXPECT_FALSE(closed());  // apply never closes
}

TEST_F(GroupOptionTest, CancelAsksWhenModified) {
  open(0);
  typeInto(kIdIntroduction, u"changed"_s);
  // S_OK stands for yes here. Saving from the question ends as OnOK() does: the dialog waits for
  // the reply and then for the close delay.
  services->boxAnswer = S_OK;
  dialog->OnCancel();
  EXPECT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0].kind, homedeck::kBoxYesNo);
  EXPECT_EQ(services->boxes[0].text, u"资料内容有修改，是否保存？"_s);
  EXPECT_EQ(group->modifyCount, 1);
  Answer(group->modifyCallback, GroupResult::Success);
  timers->advance(CDlgGroupOption::kCloseDelayMs);
  EXPECT_TRUE(closed());
}

TEST_F(GroupOptionTest, CancelWithoutSavingSendsNothing) {
  open(0);
  typeInto(kIdName, u"New name"_s);
  dialog->OnCancel();  // the question is answered no
  EXPECT_EQ(group->modifyCount, 0);
  EXPECT_TRUE(closed());
}

TEST_F(GroupOptionTest, PagesListAndHeadLink) {
  open(0);
  // Typing the loaded text back is no change.
  typeInto(kIdName, u"Class A"_s);
  EXPECT_FALSE(dialog->Modified());
  dialog->PageList().SetCurSel(2);
  (void)dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageList, BN_CLICKED), 0);
  EXPECT_EQ(dialog->CurrentPage(), 2);
  EXPECT_TRUE(dialog->SettingPage().IsWindowVisible());
  EXPECT_FALSE(dialog->InfoPage().IsWindowVisible());
  // The band left of the pages and the head-edit link on it.
  const QImage image = dialog->Widget()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(10, 300)), QColor(225, 242, 249));
  CRect link;
  dialog->GetDlgItem(kIdHeadLink)->GetWindowRect(&link);
  dialog->ScreenToClient(&link);
  EXPECT_EQ(link, CRect(30, 130, 100, 150));
  (void)dialog->SendMessage(UM_GROUP_HEAD_LINK);
  EXPECT_EQ(services->headEdits, std::vector<DWORD>{kGroup});

  // Join option: another choice and back again leaves the dialog marked as changed.
  click(dialog->SettingPage(), kIdJoinOption2);
  // Option 2 is the loaded one, so clicking it is no change.
  EXPECT_FALSE(dialog->Modified());
  click(dialog->SettingPage(), kIdJoinOption3);
  click(dialog->SettingPage(), kIdJoinOption2);
  EXPECT_TRUE(dialog->Modified());
}

TEST_F(GroupOptionTest, ARequestRecordIsFetchedAndShownReadOnly) {
  dialog->InitFromRequest(kRecordModeRequest, 3000000000u, 0, QString(), QString(), 0);
  // InitFromRequest() only asks for the record; the test plays the answer by calling the sink it
  // left with the services.
  ASSERT_TRUE(services->recordSink);
  ComPtr<IBaseData> record;
  ASSERT_TRUE(BaseData::CreateData(record.Put()));
  (void)record->SetDword(u"dwGroupId", 3000000000u);
  (void)record->SetStr(u"strGroupName", u"<b>Far</b>");
  (void)record->SetStr(u"strGroupJianjie", u"about");
  (void)record->SetDword(u"dwGroupOwnerUin", 3000000001u);
  (void)record->SetDword(u"dwGroupOption", 3);
  (void)services->recordSink->OnResult(GroupResult::Success, record.get());
  dialog->ShowWindow(SW_SHOW);

  EXPECT_EQ(dialog->PageCount(), 2);
  EXPECT_EQ(dialog->GetWindowText(), u"群组管理-<b>Far</b>"_s);
  CDlgGroupInfo& info = dialog->InfoPage();
  EXPECT_EQ(info.GetDlgItem(kIdGroupNumber)->GetWindowText(), u"3000000000"_s);
  EXPECT_EQ(info.GetDlgItem(kIdOwner)->GetWindowText(), u"3000000001"_s);
  EXPECT_TRUE(info.GetDlgItem(kIdName)->GetStyle() & ES_READONLY);
  EXPECT_EQ(dialog->SettingPage().JoinOption(), 3u);
  EXPECT_FALSE(dialog->SettingPage().GetDlgItem(kIdReceivePrompt)->IsWindowVisible());
  EXPECT_FALSE(dialog->GetDlgItem(kIdHeadLink)->IsWindowVisible());
  EXPECT_TRUE(dialog->InfoPage().IsWindowVisible());

  // Nothing was changed: OK closes at once.
  dialog->OnOK();
  // The dialog was made for kGroup, but it signs off under the number given to InitFromRequest().
  EXPECT_EQ(services->forgotten, std::vector<DWORD>{3000000000u});
}

}  // namespace
