/*
 * Exercises two dialogs: one that files a contact in a folder with a remark, and a modal one that
 * creates a folder. The first is opened through Open or the manager, its controls are set and a
 * button is pressed; the fakes then show the move, the remark upload and the chat that followed,
 * in which the move comes first and can stop the rest. The second runs its own loop, so a timer
 * plays the user and the service.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include "add_buddy_fakes.h"
#include "addbuddy/add_buddy_mgr.h"
#include "addbuddy/add_to_group_dlg.h"
#include "addbuddy/new_folder_dlg.h"
#include "port/ui/combo_box.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using add_buddy_test::Click;
using add_buddy_test::World;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

constexpr DWORD kContact = 4242;

void ReplaceText(CWnd& dialog, int id, const QString& text) {
  auto* line = dialog.GetDlgItem(id)->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->selectAll();
  line->del();
  line->insert(text);
}

class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recent-contacts entry sits between the two real folders and is not offered, so list
    // index 1 means folder 5.
    world.folders->ids = {1, ContactFolder::kRecent, 5};
    world.folders->names = {{1, u"我的好友"_s}, {ContactFolder::kRecent, u"最近联系人"_s}, {5, u"同事"_s}};
    world.remarks->records[kContact] = u"老张"_s;
  }
  // The test owns the dialog here, and it goes with the unique_ptr. The folder runner stays
  // default-constructed, since no test using Open asks for a new folder.
  std::unique_ptr<CAddToGroup> Open() {
    auto dialog = std::make_unique<CAddToGroup>(world.environment(), NewFolderRunner());
    EXPECT_TRUE(dialog->ShowFor(u"张三 已经是您的好友了。"_s, kContact));
    return dialog;
  }
  World world;
};

TEST_F(FolderDialogTest, StartsWithThePromptAndTheStoredRemark) {
  const auto dialog = Open();
  EXPECT_EQ(dialog->GetDlgItem(kIdAddToGroupPrompt)->GetWindowText(), u"张三 已经是您的好友了。"_s);
  EXPECT_EQ(dialog->GetDlgItem(kIdAddToGroupRemark)->GetWindowText(), u"老张"_s);
  EXPECT_EQ(static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddToGroupFolders))->GetCount(), 2);
}

TEST_F(FolderDialogTest, BothButtonsMoveTheContactAndOnlyTheChatButtonSkipsAnEmptyRemark) {
  struct Case {
    const char* name;
    int button;
    int item;
    QString remark;
    // Index 1 gives folder 5 and index 0 folder 1; with nothing selected (-1) the contact goes to
    // folder 1, the first.
    DWORD folder;
    // Emptying the remark and pressing OK uploads the empty text, while the chat button treats it
    // as nothing to send.
    bool uploaded;
    bool chat;
  };
  const Case cases[] = {
      {"OK keeps an emptied remark", kIdAddToGroupOk, 1, QString(), 5, true, false},
      {"OK with a remark", kIdAddToGroupOk, 0, u"张总"_s, 1, true, false},
      {"chat without a remark", kIdAddToGroupOkAndChat, 1, QString(), 5, false, true},
      {"chat with a remark", kIdAddToGroupOkAndChat, -1, u"张总"_s, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.presentation->moves.clear();
    world.remarks->uploads.clear();
    world.sessions->opened.clear();
    const auto dialog = Open();
    (void)static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddToGroupFolders))->SetCurSel(c.item);
    ReplaceText(*dialog, kIdAddToGroupRemark, c.remark);
    Click(*dialog, c.button);
    // Fatal, as the next line reads the first entry.
    ASSERT_EQ(world.presentation->moves.size(), 1u);
    EXPECT_EQ(world.presentation->moves[0], std::make_pair(kContact, c.folder));
    ASSERT_EQ(world.remarks->uploads.size(), c.uploaded ? 1u : 0u);
    if (c.uploaded) {
      EXPECT_EQ(world.remarks->uploads[0].remark, c.remark);
    }
    EXPECT_EQ(world.sessions->opened.size(), c.chat ? 1u : 0u);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
  }
}

// Folders made elsewhere since the dialog opened show when the folder list opens, and only then.
TEST_F(FolderDialogTest, TheFolderListIsReadAgainWhenItOpens) {
  struct Case {
    const char* name;
    int id;
    WORD code;
    int listed;
  };
  const Case cases[] = {
      {"the folder list opens", kIdAddToGroupFolders, CBN_DROPDOWN, 3},
      {"another choice in the folder list", kIdAddToGroupFolders, CBN_SELCHANGE, 2},
      {"another control's code of the same value", kIdAddToGroupRemark, CBN_DROPDOWN, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew because the case before appended folder 9; with it already listed, a missing second
    // reading would not show.
    world.folders->ids = {1, ContactFolder::kRecent, 5};
    const auto dialog = Open();
    world.folders->ids.push_back(9);
    world.folders->names[9] = u"股友"_s;
    (void)dialog->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
    EXPECT_EQ(static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddToGroupFolders))->GetCount(), c.listed);
  }
}

// Moving comes before uploading the remark and opening the chat, so a failed move leaves nothing
// half done and the user can choose again.
TEST_F(FolderDialogTest, AFailedMoveKeepsTheDialogAndSendsNothingElse) {
  world.presentation->moveAnswer = E_FAIL;
  const auto dialog = Open();
  Click(*dialog, kIdAddToGroupOkAndChat);
  EXPECT_EQ(world.homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"选择分组不存在!"_s, homedeck::kBoxOk}}));
  EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(world.remarks->uploads.empty());
  EXPECT_TRUE(world.sessions->opened.empty());
}

TEST_F(FolderDialogTest, TheManagerKeepsOneFolderDialog) {
  const auto manager = CAddBuddyMgr::Make();
  manager->SetEnvironment(world.environment());
  const BStr first(u"first"), second(u"second");
  EXPECT_EQ(manager->ShowAddDlg(first.get(), kContact), S_OK);
  // Answers S_OK although the open dialog keeps the first contact's prompt.
  EXPECT_EQ(manager->ShowAddDlg(second.get(), 5151), S_OK);
  EXPECT_EQ(manager->FolderDialog().GetDlgItem(kIdAddToGroupPrompt)->GetWindowText(), u"first"_s);
}

TEST_F(FolderDialogTest, ANewFolderIsCreatedOnlyWhenTheServiceAgrees) {
  struct Case {
    const char* name;
    HRESULT immediate;
    LONG reply;  // 0: no reply
    INT_PTR result;
    std::vector<Box> boxes;
  };
  const Case cases[] = {
      {"created", S_OK, CallbackResult::Success, IDOK, {}},
      {"refused by the server",
       S_OK,
       CallbackResult::ServerError,
       IDCANCEL,
       {{u"提示"_s, u"添加失败!"_s, homedeck::kBoxOk}}},
      {"too many folders", HResult(0xE0630001), 0, IDCANCEL, {{u"提示"_s, u"分组已满!"_s, homedeck::kBoxOk}}},
      {"another creation outstanding", E_PENDING, 0, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.homedeck->boxes.clear();
    world.folders->added.clear();
    world.folders->addAnswer = c.immediate;
    CCreateNewGroup dialog(world.environment().lookUp, nullptr);
    // DoModal blocks until the dialog ends, so the steps are queued first and run inside its loop.
    QTimer::singleShot(0, [&] {
      ReplaceText(dialog, kIdNewFolderName, u"股友"_s);
      Click(dialog, IDOK);
      // A reply is played only where the call itself was accepted; the other two cases end with
      // the immediate answer.
      if (c.reply) (void)world.folders->addSink->OnResult(c.reply, nullptr);
      // A failed creation leaves the dialog open; without this Cancel DoModal would not return.
      if (dialog.IsWindowVisible()) Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(*dialog.DoModal(), c.result);
    EXPECT_EQ(world.folders->added, std::vector<QString>{u"股友"_s});
    EXPECT_EQ(world.homedeck->boxes, c.boxes);
  }
}

}  // namespace
