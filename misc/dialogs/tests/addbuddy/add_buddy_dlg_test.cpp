/*
 * Checks the add-contact dialog and its manager against fake services. Each test sets up the
 * World, opens a dialog for one person, presses its buttons by message and looks at what the fakes
 * recorded. Server replies do not come by themselves: the test calls the sink a fake has kept, so
 * it can also check the state between request and answer. Refusal texts arrive in messages through
 * the call-back given to the dialog.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "add_buddy_fakes.h"
#include "addbuddy/add_buddy_dlg.h"
#include "addbuddy/add_buddy_mgr.h"
#include "port/ui/combo_box.h"
#include "testing/stubs/platform_texts.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using add_buddy_test::Click;
using add_buddy_test::World;

namespace {

constexpr DWORD kPerson = 4242;

// The sign carries markup on purpose, and the name is passed through unchanged, so that tests can
// see whether tags remain plain text.
ComPtr<IBaseData> Contact(DWORD uin, const QString& name) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetDword(u"dwUin", uin);
  (void)data->SetStr(u"strUserName", BaseData::Wide(name));
  (void)data->SetStr(u"strSign", u"<b>sign</b>");
  return data;
}

class AddBuddyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_stubs::SetPlatformTexts({{u"IsSelf"_s, u"不能加自己"_s},
                                     {u"IsBuddy"_s, u"已是好友"_s},
                                     {u"CannotAdd"_s, u"%s 不允许加好友"_s},
                                     {u"AddMsg"_s, u"添加 %s"_s},
                                     {u"InputIdentify"_s, u"请输入验证信息"_s},
                                     {u"SendMsgPromote"_s, u"已发送"_s},
                                     {u"SendMsgFaile"_s, u"发送失败"_s}});
    // Two ordinary folders for the tests that do not set their own; the ids and names are separate
    // because the fake answers them in separate calls.
    world.folders->ids = {1, 5};
    world.folders->names = {{1, u"我的好友"_s}, {5, u"同事"_s}};
  }

  // Opens the dialog for kPerson.
  std::unique_ptr<CAddBuddy> Open() {
    auto dialog = std::make_unique<CAddBuddy>(
        world.environment(), [this](const QString& text) { messages.push_back(text); }, NewFolderRunner());
    // Prepare comes before ShowModeless, so the window is built for a person it already knows.
    dialog->Prepare(Contact(kPerson, u"<i>张三</i>"_s).get());
    EXPECT_TRUE(dialog->ShowModeless());
    return dialog;
  }

  World world;
  std::vector<QString> messages;
};

TEST_F(AddBuddyTest, TheVerificationKindChoosesTheOperation) {
  struct Case {
    const char* name;
    int kind;  // -1: no answer before the click
    BYTE operation;
    bool verificationShown;
  };
  // The answered kind decides the operation byte: 0 gives 1 and 1 gives 2 with the message field
  // shown. An unanswered query behaves like 0, and kind 3 shows the field but sends operation 0.
  const Case cases[] = {
      {"no answer yet", -1, 1, false},
      {"anyone may add", 0, 1, false},
      {"a message is needed", 1, 2, true},
      {"an unknown kind", 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The World outlives each round, so old requests are dropped to let the size check count this
    // round's request alone.
    world.relations->requests.clear();
    const auto dialog = Open();
    // Opening the dialog must already have sent the query; answerAuth uses the last one and must
    // not run on an empty list.
    ASSERT_FALSE(world.rights->authQueries.empty());
    if (c.kind >= 0) world.rights->answerAuth(BYTE(c.kind));
    EXPECT_EQ(dialog->GetDlgItem(kIdVerification)->IsWindowVisible() != FALSE, c.verificationShown);
    Click(*dialog, kIdAddBuddyAdd);
    ASSERT_EQ(world.relations->requests.size(), 1u);
    EXPECT_EQ(world.relations->requests[0].uin, kPerson);
    EXPECT_EQ(world.relations->requests[0].operation, c.operation);
    // Never focused: the prompt text is not sent as the message.
    EXPECT_EQ(world.relations->requests[0].identity, QString());
    // The fake accepted the request but has not replied yet: the button stays disabled meanwhile,
    // and the prompt says it was sent.
    EXPECT_FALSE(dialog->GetDlgItem(kIdAddBuddyAdd)->IsWindowEnabled());
    EXPECT_EQ(dialog->GetDlgItem(kIdAddBuddyPrompt)->GetWindowText(), u"已发送"_s);
  }
}

TEST_F(AddBuddyTest, ATypedVerificationMessageIsSent) {
  const auto dialog = Open();
  world.rights->answerAuth(1);
  CWnd* edit = dialog->GetDlgItem(kIdVerification);
  // The field first holds the prompt text. Receiving the focus empties it, which is why the focus
  // message is sent before the typing.
  EXPECT_EQ(edit->GetWindowText(), u"请输入验证信息"_s);
  (void)edit->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(edit->GetWindowText(), QString());
  // Inserting into the inner QLineEdit puts the text in at the cursor, as typing would, instead of
  // replacing the window text from outside.
  edit->Widget()->findChild<QLineEdit*>()->insert(u"我是李四"_s);
  Click(*dialog, kIdAddBuddyAdd);
  ASSERT_EQ(world.relations->requests.size(), 1u);
  EXPECT_EQ(world.relations->requests[0].operation, 2);
  EXPECT_EQ(world.relations->requests[0].identity, u"我是李四"_s);
}

TEST_F(AddBuddyTest, RefusalsShowAMessageAndSendNothing) {
  struct Case {
    const char* name;
    bool self;
    bool buddy;
    int kind;
    QString message;
  };
  // The names come from two sources: the buddy text uses the environment's contactName, giving
  // name4242, while the refusal uses the name given to Prepare, with its tags left as text.
  const Case cases[] = {
      {"oneself", true, false, 0, u"不能加自己"_s},
      {"a buddy", false, true, 0, u"name4242 已是好友"_s},
      {"accepts nobody", false, false, 2, u"<i>张三</i> 不允许加好友"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Both values are set in each round, so the self or buddy state of one case cannot leak into
    // the next.
    world.self = c.self ? kPerson : 1000;
    world.relationOf[kPerson] = c.buddy ? RelationType::kBuddy : RelationType::kNone;
    const auto dialog = Open();
    world.rights->answerAuth(BYTE(c.kind));
    Click(*dialog, kIdAddBuddyAdd);
    EXPECT_EQ(messages, std::vector<QString>{c.message});
    EXPECT_TRUE(world.relations->requests.empty());
    // A refusal leaves the dialog open and the button usable, so the user can try again.
    EXPECT_TRUE(dialog->GetSafeHwnd() != nullptr);
    EXPECT_TRUE(dialog->GetDlgItem(kIdAddBuddyAdd)->IsWindowEnabled());
  }
}

TEST_F(AddBuddyTest, ABlockedPersonLeavesTheBlackListBeforeTheRequest) {
  // Two settings are needed: blocked answers the environment's isBlocked, while blackList is what
  // the rights service returns for editing.
  world.blocked = {kPerson};
  world.rights->blackList = {7, kPerson, 9};
  const auto dialog = Open();
  Click(*dialog, kIdAddBuddyAdd);
  ASSERT_EQ(world.homedeck->boxes.size(), 1u);
  EXPECT_EQ(world.homedeck->boxes[0].kind, homedeck::kBoxYesNo);
  ASSERT_EQ(world.rights->uploads.size(), 1u);
  // The whole list is uploaded without the person, {7, 4242, 9} becoming {7, 9} with the order
  // kept.
  EXPECT_EQ(world.rights->uploads[0], (std::vector<DWORD>{7, 9}));
  // The request has to wait for the upload's result; it appears after the sink below reports
  // success.
  EXPECT_TRUE(world.relations->requests.empty());

  (void)world.rights->uploadSinks[0]->OnResult(CallbackResult::Success, nullptr);
  ASSERT_EQ(world.relations->requests.size(), 1u);
  EXPECT_EQ(world.relations->requests[0].operation, 1);
}

TEST_F(AddBuddyTest, ABlockedPersonStaysBlockedWhenTheUserSaysNoOrTheUploadFails) {
  world.blocked = {kPerson};
  world.rights->blackList = {kPerson};
  {
    // A failing ShowMessageBox stands for the answer no, so not even an upload may start.
    world.homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
    const auto dialog = Open();
    Click(*dialog, kIdAddBuddyAdd);
    EXPECT_TRUE(world.rights->uploads.empty());
  }
  // With the prepared failure removed the question counts as answered yes, and clearing the boxes
  // lets the count below start from zero.
  world.homedeck->answers.clear();
  world.homedeck->boxes.clear();
  const auto dialog = Open();
  Click(*dialog, kIdAddBuddyAdd);
  ASSERT_EQ(world.rights->uploads.size(), 1u);
  (void)world.rights->uploadSinks[0]->OnResult(CallbackResult::TimeOut, nullptr);
  EXPECT_TRUE(world.relations->requests.empty());
  // The first box is the question and the second reports the failed upload.
  ASSERT_EQ(world.homedeck->boxes.size(), 2u);
  EXPECT_EQ(world.homedeck->boxes[1],
            (testing_stubs::FakeHomedeck::Box{u"提示"_s, u"上传黑名单失败!"_s, homedeck::kBoxOk}));
}

TEST_F(AddBuddyTest, TheFolderListSkipsRecentContactsAndItemZeroMeansTheDefaultFolder) {
  world.folders->ids = {2, ContactFolder::kRecent, 5, 7};
  world.folders->names = {{2, u"朋友"_s}, {ContactFolder::kRecent, u"最近联系人"_s}, {5, u"同事"_s}, {7, u"家人"_s}};
  const struct {
    int item;
    // The recent-contacts folder is left out, so the rows stand for folders 2, 5 and 7. Row 0
    // nevertheless sends folder 1, while rows 1 and 2 send their own ids 5 and 7.
    DWORD folder;
  } cases[] = {{0, 1}, {1, 5}, {2, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    world.relations->requests.clear();
    const auto dialog = Open();
    auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddBuddyFolders));
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetLBText(0), u"朋友"_s);
    (void)combo->SetCurSel(c.item);
    Click(*dialog, kIdAddBuddyAdd);
    ASSERT_EQ(world.relations->requests.size(), 1u);
    EXPECT_EQ(world.relations->requests[0].folder, c.folder);
  }
}

TEST_F(AddBuddyTest, AtMostThirtyFoldersAreListed) {
  world.folders->ids.clear();
  // Each id also gets a name, because the fake fails GetFolder for an id without one; all 35 could
  // thus be listed and the limit alone leaves 30.
  for (DWORD id = 1; id <= 35; ++id) {
    world.folders->ids.push_back(id);
    world.folders->names[id] = QString::number(id);
  }
  const auto dialog = Open();
  EXPECT_EQ(static_cast<CComboBox*>(dialog->GetDlgItem(kIdAddBuddyFolders))->GetCount(), 30);
}

TEST_F(AddBuddyTest, TheFolderListIsReadAgainAfterTheNewFolderDialog) {
  // The third argument replaces the new-folder dialog: it adds folder 9 to the fake at the moment
  // the user would have created it.
  CAddBuddy dialog(
      world.environment(), [](const QString&) {},
      [this](CWnd* parent) {
        EXPECT_NE(parent, nullptr);
        world.folders->ids.push_back(9);
        world.folders->names[9] = u"股友"_s;
      });
  dialog.Prepare(Contact(kPerson, u"张三"_s).get());
  ASSERT_TRUE(dialog.ShowModeless());
  auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(kIdAddBuddyFolders));
  EXPECT_EQ(combo->GetCount(), 2);
  Click(dialog, kIdAddBuddyNewFolder);
  // The same combo pointer is used after the click, so the list must be refilled in place, with
  // the new folder last.
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetLBText(2), u"股友"_s);
}

TEST_F(AddBuddyTest, ALongSignIsShortenedToItsLineAndMarkupStaysText) {
  CAddBuddy dialog(
      world.environment(), [](const QString&) {}, NewFolderRunner());
  const ComPtr<IBaseData> contact = Contact(kPerson, u"张三"_s);
  // The text has 212 characters, 12 of markup and 200 wide ones, so it has to be cut while the tag
  // at its start survives.
  const QString sign = u"<a href='x'>"_s + QString(200, u'长');
  (void)contact->SetStr(u"strSign", BaseData::Wide(sign));
  dialog.Prepare(contact.get());
  ASSERT_TRUE(dialog.ShowModeless());
  const QString shown = dialog.GetDlgItem(kIdAddBuddySign)->GetWindowText();
  EXPECT_TRUE(shown.startsWith(u"<a href='x'>"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(u"..."_s));
  EXPECT_LT(shown.size(), sign.size());
}

TEST_F(AddBuddyTest, APressOnTheHeadOpensThePersonsInformation) {
  // Of the two presses, (200, 200) lies outside the head and must do nothing; (40, 60) lies on it
  // and asks for the person's information.
  const auto dialog = Open();
  (void)dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  EXPECT_TRUE(world.homedeck->argsOf(u"ShowContactInfo"_s).empty());
  (void)dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 60));
  EXPECT_EQ(world.homedeck->argsOf(u"ShowContactInfo"_s), (std::vector<QStringList>{{u"4242"_s, u"0"_s}}));
}

TEST_F(AddBuddyTest, TheRequestReplyClosesOrReopensTheDialog) {
  {
    // The inner scope destroys the dialog while the fake still holds the sink, so the last call
    // below exercises a reply that outlives its dialog.
    const auto dialog = Open();
    Click(*dialog, kIdAddBuddyAdd);
    (void)world.relations->sink->OnResult(CallbackResult::ServerError, kPerson, nullptr);
    // The first reply is a failure, which enables the button again; the same sink then reports
    // success, which closes the window.
    EXPECT_EQ(dialog->GetDlgItem(kIdAddBuddyPrompt)->GetWindowText(), u"发送失败"_s);
    EXPECT_TRUE(dialog->GetDlgItem(kIdAddBuddyAdd)->IsWindowEnabled());
    (void)world.relations->sink->OnResult(CallbackResult::Success, kPerson, nullptr);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
  }
  // A reply after the dialog object is gone reaches nobody.
  (void)world.relations->sink->OnResult(CallbackResult::Success, kPerson, nullptr);
}

TEST_F(AddBuddyTest, TheManagerKeepsOneAddDialog) {
  const auto manager = CAddBuddyMgr::Make();
  manager->SetEnvironment(world.environment());
  EXPECT_EQ(manager->AddContact(Contact(kPerson, u"张三"_s).get()), S_OK);
  EXPECT_EQ(manager->AddContact(Contact(5151, u"李四"_s).get()), S_OK);
  // The second AddContact returns S_OK but starts no query, and the dialog stays with the first
  // person. Once it is cancelled, the same call opens it for 5151.
  EXPECT_EQ(world.rights->authQueries.size(), 1u);
  EXPECT_EQ(manager->AddDialog().Uin(), kPerson);
  Click(manager->AddDialog(), kIdAddBuddyCancel);
  EXPECT_EQ(manager->AddDialog().GetSafeHwnd(), nullptr);
  EXPECT_EQ(manager->AddContact(Contact(5151, u"李四"_s).get()), S_OK);
  EXPECT_EQ(manager->AddDialog().Uin(), 5151u);
}

}  // namespace
