/*
 * Drives the dialog about being added by another user through its two forms, one that must be
 * answered and one that only tells of the adding. The fixture fills the fakes in World, Open hands
 * a request for 5151 to the dialog, and the tests press controls by id and read what the fakes
 * recorded. A closed dialog loses its window at once but its object waits for the event loop, so
 * checks on it come before sendPostedEvents.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include "add_buddy_fakes.h"
#include "addbuddy/add_buddy_mgr.h"
#include "addbuddy/add_by_other_dlg.h"
#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "testing/stubs/platform_texts.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using add_buddy_test::Click;
using add_buddy_test::World;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

constexpr DWORD kRequester = 5151;

// The control must contain a QLineEdit. A failed ASSERT leaves this helper alone, and the calling
// test runs on. An empty text is allowed and leaves the line empty, with the prompt gone as well.
void TypeOverPrompt(CWnd& dialog, int id, const QString& text) {
  auto* line = dialog.GetDlgItem(id)->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  // As typed after a click, which takes the grey prompt away.
  (void)dialog.GetDlgItem(id)->SendMessage(WM_LBUTTONDOWN, 0, 0);
  line->selectAll();
  line->del();
  line->insert(text);
}

bool Checked(CWnd& dialog, int id) { return static_cast<CButton*>(dialog.GetDlgItem(id))->GetCheck() == BST_CHECKED; }

class AddByOtherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_stubs::SetPlatformTexts({{u"BeAddedSuccess"_s, u"%s 加您为好友"_s}});
    // Folder 5 is at index 1 of the list; the added form's test picks that index and expects a
    // move to 5.
    world.folders->ids = {1, 5};
    world.folders->names = {{1, u"我的好友"_s}, {5, u"同事"_s}};
    world.rights->blackList = {7};
  }
  void TearDown() override {
    // Closed dialogs delete themselves from the event loop.
    QCoreApplication::sendPostedEvents();
  }

  CAddByOther* Open(bool needsAnswer) {
    ComPtr<IBaseData> request;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a pointer does not allow.
    EXPECT_TRUE(BaseData::CreateData(request.Put()));
    (void)request->SetDword(u"dwUin", kRequester);
    (void)request->SetStr(u"strAccount", u"5151");
    (void)request->SetStr(u"strIdentity", u"<b>我是李四</b>");
    CAddByOther* dialog = CAddByOther::Open(world.environment(), {}, request.get(), needsAnswer);
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }

  World world;
};

TEST_F(AddByOtherTest, AcceptingSendsTheAnswerAndReportsOnlyARefusedCall) {
  // E_FAIL has to come last: the boxes are cleared at the start of each round, and the check below
  // the loop reads what the last round left.
  for (const HRESULT answer : {S_OK, E_FAIL}) {
    world.relations->acceptAnswer = answer;
    world.relations->accepted.clear();
    world.homedeck->boxes.clear();
    CAddByOther* dialog = Open(true);
    EXPECT_TRUE(Checked(*dialog, kIdAccept));
    Click(*dialog, IDOK);
    EXPECT_EQ(world.relations->accepted, std::vector<DWORD>{kRequester});
    EXPECT_EQ(world.homedeck->boxes.size(), answer == S_OK ? 0u : 1u);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    QCoreApplication::sendPostedEvents();
  }
  EXPECT_EQ(world.homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"接受请求失败!"_s, homedeck::kBoxOk}}));
}

TEST_F(AddByOtherTest, RejectingWithTheBlackListUploadsItFirst) {
  struct Case {
    const char* name;
    std::vector<DWORD> blackList;
    bool block;
    QString reason;
    // One inner list for each upload. Blocking sends the whole new list, {7} becoming {7, 5151},
    // and sends none when 5151 is already there.
    std::vector<std::vector<DWORD>> uploads;
  };
  const Case cases[] = {
      {"without the black list or a reason", {7}, false, QString(), {}},
      {"onto the black list", {7}, true, u"不认识"_s, {{7, kRequester}}},
      {"already on it", {kRequester}, true, u"不认识"_s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.rights->blackList = c.blackList;
    world.rights->uploads.clear();
    world.relations->refused.clear();
    CAddByOther* dialog = Open(true);
    Click(*dialog, kIdReject);
    EXPECT_TRUE(dialog->GetDlgItem(kIdRejectReason)->IsWindowVisible());
    // Without a reason the field keeps its prompt, and the refusal must then carry an empty text,
    // not the prompt.
    if (!c.reason.isEmpty()) TypeOverPrompt(*dialog, kIdRejectReason, c.reason);
    if (c.block) static_cast<CButton*>(dialog->GetDlgItem(kIdAlsoBlock))->SetCheck(BST_CHECKED);
    Click(*dialog, IDOK);
    EXPECT_EQ(world.rights->uploads, c.uploads);
    EXPECT_EQ(world.relations->refused, (std::vector<std::pair<DWORD, QString>>{{kRequester, c.reason}}));
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    QCoreApplication::sendPostedEvents();
  }
  // The upload's failure is reported though the dialog has gone.
  (void)world.rights->uploadSinks.back()->OnResult(CallbackResult::TimeOut, nullptr);
  // Boxes are not cleared in this test, so this also shows that none of the three refusals raised
  // one. The sink used is the second case's, the one case that uploads.
  EXPECT_EQ(world.homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"列入黑名单失败!"_s, homedeck::kBoxOk}}));
}

TEST_F(AddByOtherTest, TheBlackListBoxGoesWithRejecting) {
  CAddByOther* dialog = Open(true);
  CWnd* block = dialog->GetDlgItem(kIdAlsoBlock);
  EXPECT_FALSE(block->IsWindowEnabled());
  EXPECT_FALSE(dialog->GetDlgItem(kIdRejectReason)->IsWindowVisible());
  Click(*dialog, kIdReject);
  EXPECT_TRUE(block->IsWindowEnabled());
  // Ticked while enabled, so that going back to accepting has a tick to take away; disabling alone
  // would leave it set.
  static_cast<CButton*>(block)->SetCheck(BST_CHECKED);
  Click(*dialog, kIdAccept);
  EXPECT_FALSE(block->IsWindowEnabled());
  EXPECT_FALSE(Checked(*dialog, kIdAlsoBlock));
  Click(*dialog, kIdIgnore);
  EXPECT_TRUE(world.relations->accepted.empty());
  EXPECT_TRUE(world.relations->refused.empty());
}

TEST_F(AddByOtherTest, TheAddedFormFilesTheContactAndUploadsOnlyATypedRemark) {
  world.remarks->records[kRequester] = u"老李"_s;
  struct Case {
    const char* name;
    int button;
    QString remark;
    bool chat;
  };
  const Case cases[] = {
      {"OK without a remark", IDOK, QString(), false},
      {"OK with a remark", IDOK, u"李总"_s, false},
      {"chat without a remark", kIdSendMessage, QString(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.presentation->moves.clear();
    world.remarks->uploads.clear();
    world.sessions->opened.clear();
    CAddByOther* dialog = Open(false);
    EXPECT_EQ(dialog->GetDlgItem(kIdAddedPrompt)->GetWindowText(), u"name5151 加您为好友"_s);
    EXPECT_FALSE(dialog->GetDlgItem(kIdAlsoBlock)->IsWindowVisible());
    (void)static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddedFolders))->SetCurSel(1);
    // Called for an empty remark too: the line is then emptied by hand, and the form must still
    // upload nothing.
    TypeOverPrompt(*dialog, kIdAddedRemark, c.remark);
    Click(*dialog, c.button);
    EXPECT_EQ(world.presentation->moves, (std::vector<std::pair<DWORD, DWORD>>{{kRequester, 5}}));
    ASSERT_EQ(world.remarks->uploads.size(), c.remark.isEmpty() ? 0u : 1u);
    // The stored remark stays as it was even when one is uploaded: the dialog sends the remark and
    // leaves the record alone.
    EXPECT_EQ(world.remarks->records[kRequester], u"老李"_s);
    EXPECT_EQ(world.sessions->opened.size(), c.chat ? 1u : 0u);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    QCoreApplication::sendPostedEvents();
  }
}

// The closing loop walks a copy of the set, so a dialog leaving it while closing does not upset
// the iteration.
TEST_F(AddByOtherTest, EveryNoticeOfTheManagerGetsItsOwnDialog) {
  const auto manager = CAddBuddyMgr::Make();
  manager->SetEnvironment(world.environment());
  ComPtr<IBaseData> request;
  ASSERT_TRUE(BaseData::CreateData(request.Put()));
  (void)request->SetStr(u"strAccount", u"5151");
  EXPECT_EQ(manager->ShowAddByOtherDlg(request.get(), TRUE), S_OK);
  EXPECT_EQ(manager->ShowAddByOtherDlg(request.get(), FALSE), S_OK);
  // Both calls carry the same account, yet each makes its own look-up: no dialog is shared.
  EXPECT_EQ(world.finder->accounts.size(), 2u);
  // Closing them all leaves nothing behind.
  for (CBaseDlg* dialog : std::vector<CBaseDlg*>(CBaseDlg::Dialogs().begin(), CBaseDlg::Dialogs().end()))
    (void)dialog->SendMessage(WM_CLOSE, 0, 0);
}

TEST_F(AddByOtherTest, TheRequesterIsLookedUpByAccountAndShownAsText) {
  CAddByOther* dialog = Open(true);
  EXPECT_EQ(world.finder->accounts, std::vector<QString>{u"5151"_s});
  EXPECT_EQ(dialog->GetDlgItem(kIdRequestMessage)->GetWindowText(), u"<b>我是李四</b>");
  ComPtr<IBaseData> info;
  ASSERT_TRUE(BaseData::CreateData(info.Put()));
  (void)info->SetStr(u"strUserName", u"<i>李四</i>");
  (void)info->SetDword(u"dwStockYear", 0);
  (void)world.finder->sink->OnResult(CallbackResult::Success, 1, info.get());
  const QString shown = dialog->GetDlgItem(kIdRequesterInfo)->GetWindowText();
  EXPECT_TRUE(shown.startsWith(u"<i>李四</i>\r\n"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(u"   0年股龄"_s)) << shown.toStdString();
  Click(*dialog, kIdIgnore);
}

}  // namespace
