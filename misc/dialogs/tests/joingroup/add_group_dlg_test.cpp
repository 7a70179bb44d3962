/*
 * Checks the dialog that asks to join a group, from its linked text to the server's answer. The
 * fixture fills in the group and owner, shows the dialog modeless and serves it a fake group
 * manager and fake message boxes. Sending leaves the message and a callback in the fake, and the
 * test calls that callback to act as the server. Here the test owns the dialog, so the object
 * outlives its window and can still be asked whether the window is gone.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextBrowser>

#include "addbuddy/reply_sink.h"
#include "joingroup/add_group_dlg.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/group_stubs.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

class FakeJoins final : public ComObject<FakeJoins, SingleThreadCount, testing_stubs::GroupMgrStub> {
 public:
  std::vector<std::pair<DWORD, QString>> joins;  // group, message
  ComPtr<IGroupRequestCallback> callback;

  // The message field must exist even when nothing was typed, since GetStr is expected to succeed
  // for an empty message too. The reply is left to the test, which calls the kept sink.
  HRESULT JoinGroup(DWORD group, IBaseData* request, IGroupRequestCallback* sink) override {
    QString message;
    EXPECT_TRUE(BaseData::GetStr(request, u"strJoinMsg", message));
    joins.emplace_back(group, message);
    callback = ComPtr<IGroupRequestCallback>(sink);
    return S_OK;
  }

 private:
  ~FakeJoins() = default;
};

void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class JoinGroupTest : public ::testing::Test {
 protected:
  // The fields are filled before ShowModeless so that the window comes up with them. The owner's
  // name contains tags on purpose, to show that a name cannot turn into markup.
  std::unique_ptr<CAddGroupDlg> Open() {
    auto dialog = std::make_unique<CAddGroupDlg>([this](REFIID riid, void** service) -> HRESULT {
      // The flag is read at each lookup. Clearing it makes the group manager unavailable while
      // message boxes still work.
      if (riid == uuidof<IGroupMgr>() && groupsServed) return groups->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    });
    dialog->m_groupId = 12345;
    dialog->m_ownerUin = 777;
    dialog->m_ownerName = u"<b>王五</b>"_s;
    dialog->m_groupName = u"群名"_s;
    EXPECT_TRUE(dialog->ShowModeless());
    return dialog;
  }
  QLineEdit* Message(CAddGroupDlg& dialog) {
    return dialog.GetDlgItem(kIdJoinMessage)->Widget()->findChild<QLineEdit*>();
  }

  ComPtr<FakeJoins> groups = FakeJoins::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  bool groupsServed = true;
};

// Two codes have a text of their own. The rest of those tried, 0 among them, fall back to the
// general failure text.
TEST(JoinFailureTextTest, TheReturnCodeChoosesTheText) {
  EXPECT_EQ(JoinFailureText(0x1000B), u"该群已加满！"_s);
  EXPECT_EQ(JoinFailureText(0x1000A), u"该群不允许任何人加入！"_s);
  EXPECT_EQ(JoinFailureText(0), u"添加群失败！"_s);
  EXPECT_EQ(JoinFailureText(0x10001), u"添加群失败！"_s);
}

TEST_F(JoinGroupTest, TheRequestTextLinksTheGroupAndItsOwnerAsPlainText) {
  const auto dialog = Open();
  EXPECT_EQ(dialog->LinkText().Browser()->toPlainText(), u"您将申请加入群群名(12345)创建人：<b>王五</b>"_s);
  const auto& links = dialog->LinkText().Links();
  // Exactly two links, in reading order: the group first, then its owner. The tags in the owner's
  // name add none.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].kind, sundrix::notices::kGroupLink);
  EXPECT_EQ(links[1].kind, sundrix::notices::kContactLink);
}

TEST_F(JoinGroupTest, SendingCarriesTheMessageOfAtMostFiftyCharacters) {
  // The last row is the limit: 51 characters go in and 50 come out, so the surplus is cut off and
  // the request is still sent.
  const struct {
    QString typed;
    QString sent;
  } cases[] = {
      {QString(), QString()},
      {u"请通过"_s, u"请通过"_s},
      {QString(51, u'字'), QString(50, u'字')},
  };
  for (const auto& c : cases) {
    groups->joins.clear();
    const auto dialog = Open();
    Message(*dialog)->insert(c.typed);
    Click(*dialog, kIdJoinSend);
    EXPECT_EQ(groups->joins, (std::vector<std::pair<DWORD, QString>>{{12345, c.sent}}));
    // The request leaves the dialog as it was until the answer.
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
  }
}

// A success closes without a box, a refusal shows one box with the text of its return code. The
// timeout row has return code 0 and gets the general text, so a failure is recognised by the
// callback's code and not by a nonzero return code.
TEST_F(JoinGroupTest, TheAnswerClosesTheDialogAfterAMessageWhenRefused) {
  const struct {
    LONG code;
    DWORD returnCode;
    std::vector<Box> boxes;
  } cases[] = {
      {CallbackResult::Success, 0, {}},
      {CallbackResult::ServerError, 0x1000B, {{u"提示"_s, u"该群已加满！"_s, homedeck::kBoxOk}}},
      {CallbackResult::ServerError, 0x1000A, {{u"提示"_s, u"该群不允许任何人加入！"_s, homedeck::kBoxOk}}},
      {CallbackResult::TimeOut, 0, {{u"提示"_s, u"添加群失败！"_s, homedeck::kBoxOk}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.returnCode);
    homedeck->boxes.clear();
    const auto dialog = Open();
    Click(*dialog, kIdJoinSend);
    ComPtr<IBaseData> reply;
    ASSERT_TRUE(BaseData::CreateData(reply.Put()));
    (void)reply->SetDword(u"@CallbackResult_dwRetCode", c.returnCode);
    (void)groups->callback->OnResult(c.code, 12345, reply.get());
    EXPECT_EQ(homedeck->boxes, c.boxes);
    // The window is already gone when OnResult returns, with no clock to advance. The object is
    // still valid because the test holds it.
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
  }
}

TEST_F(JoinGroupTest, WithoutTheGroupServiceSendingDoesNothing) {
  groupsServed = false;
  const auto dialog = Open();
  Click(*dialog, kIdJoinSend);
  EXPECT_TRUE(groups->joins.empty());
  // With no request sent there is no answer to wait for, and the dialog stays open.
  EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

}  // namespace
