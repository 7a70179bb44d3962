/*
 * Runs the group system message dialog against fakes of the group service, the message boxes and
 * the clock. The fixture opens the dialog on a hand-built record and clicks its buttons, and the
 * fakes keep what the dialog sends together with the callback it passes along. A test then plays
 * the server by calling that kept callback, and moves the manual clock so that the delayed close
 * can happen. Closing has two stages: the window goes first, and the object deletes itself once
 * posted events run, so a dialog pointer must not be used after that.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTextBrowser>

#include "groupmsg/group_sys_msg_dlg.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/group_stubs.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

constexpr DWORD kGroup = 5000;

// One answer as the fakes saw it. For "join" the number in who comes from the call's argument, for
// "accept" and "reject" from the dwUin field of the data. The reference in data keeps the fields
// readable after the dialog's call has returned.
struct Answer {
  QString how;  // "join", "accept", "reject"
  DWORD who = 0;
  ComPtr<IBaseData> data;
};

class FakeGroup final : public ComObject<FakeGroup, SingleThreadCount, testing_stubs::GroupStub> {
 public:
  explicit FakeGroup(std::vector<Answer>* answers) : answers(answers) {}
  // Borrowed from FakeGroups, so answers by either route land in one list and a size of 1 rules
  // out a second answer by the other route.
  std::vector<Answer>* answers;
  ComPtr<IGroupMemberRequestCallback> sink;
  // Keeps the callback instead of calling it, so the dialog stays in its waiting state until the
  // test replies.
  HRESULT AnswerJoinRequest(DWORD requester, IBaseData* data, IGroupMemberRequestCallback* callback) override {
    answers->push_back({u"join"_s, requester, ComPtr<IBaseData>(data)});
    sink = ComPtr<IGroupMemberRequestCallback>(callback);
    return S_OK;
  }

 private:
  ~FakeGroup() = default;
};

class FakeGroups final : public ComObject<FakeGroups, SingleThreadCount, testing_stubs::GroupMgrStub> {
 public:
  std::vector<Answer> answers;
  // Must stay declared after answers: the group is given the address of that vector, which
  // therefore has to be built first and destroyed last.
  ComPtr<FakeGroup> group = FakeGroup::Make(&answers);
  ComPtr<ISinkHelper> sink;
  HRESULT GetGroup(DWORD number, IGroup** object) override {
    // Refusing other numbers proves that the dialog took dwGroupId from the record. On success
    // Detach passes one reference on to the caller.
    if (number != kGroup) return E_INVALIDARG;
    *object = ComPtr<IGroup>(group.get()).Detach();
    return S_OK;
  }
  HRESULT AcceptJoinRequest(DWORD, IBaseData* data, ISinkHelper* callback) override {
    return keep(u"accept"_s, data, callback);
  }
  HRESULT RejectJoinRequest(DWORD, IBaseData* data, ISinkHelper* callback) override {
    return keep(u"reject"_s, data, callback);
  }

 private:
  ~FakeGroups() = default;
  // Both invitation answers end here. A later answer replaces the sink, so a test has to reply
  // before it provokes the next one.
  HRESULT keep(const QString& how, IBaseData* data, ISinkHelper* callback) {
    answers.push_back({how, BaseData::ReadDword(data, u"dwUin"), ComPtr<IBaseData>(data)});
    sink = ComPtr<ISinkHelper>(callback);
    return S_OK;
  }
};

// Builds the nested record the dialog reads: the facts under iMsgData, the kind beside them and
// the text inside a message pack. Requester 4242 and admin 77 are both present whatever the kind,
// so the number in an answer shows which of the two fields the dialog chose.
ComPtr<IBaseData> Record(int kind, const QString& text) {
  ComPtr<IBaseData> record, facts;
  EXPECT_TRUE(BaseData::CreateData(record.Put()));
  EXPECT_TRUE(BaseData::CreateData(facts.Put()));
  (void)facts->SetDword(u"dwGroupId", kGroup);
  (void)facts->SetDword(u"dwRequestUserUin", 4242);
  (void)facts->SetDword(u"dwAdminUin", 77);
  (void)record->SetData(u"iMsgData", facts.get());
  (void)record->SetInt(u"nGroupSysType", kind);
  ComPtr<IIMMsgPack> pack;
  EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
  ComPtr<IIMMsgText> element;
  (void)pack->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), reinterpret_cast<void**>(element.Put()));
  (void)element->SetText(BaseData::Wide(text));
  (void)record->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
  return record;
}

// Sends the notification a button gives its parent, with the id in the low word and BN_CLICKED in
// the high word. It is handled before SendMessage returns, so its effects can be checked on the
// next line.
void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class GroupSysMsgTest : public ::testing::Test {
 protected:
  // The default text holds both markup and a line break, the two things the display has to
  // neutralise. The window handle is stored apart from the dialog because it can still be tested
  // once the object is gone.
  CGoupSysMsgDlg* Open(int kind, const QString& text = u"<b>王五</b>\r\n请求加入"_s) {
    auto* dialog = CGoupSysMsgDlg::Open(Record(kind, text).get(), [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IGroupMgr>()) return groups->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    });
    EXPECT_NE(dialog, nullptr);
    window = dialog->GetSafeHwnd();
    return dialog;
  }
  // Asks the system about the handle and does not touch the dialog object, which may already be
  // deleted.
  bool Closed() { return !IsWindow(window); }
  // Closes a dialog that a test left open and runs its deletion here, while the fakes it looks up
  // through the fixture still exist.
  void TearDown() override {
    if (!Closed()) (void)::SendMessage(window, WM_CLOSE, 0, 0);
    // The closed dialogs delete themselves from the event loop.
    QCoreApplication::sendPostedEvents();
  }

  // Message packs are made by the platform core.
  testing_core::TestCore core{{}, {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}};
  testing_support::ScopedManualClock clock;
  ComPtr<FakeGroups> groups = FakeGroups::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  HWND window = nullptr;
};

TEST_F(GroupSysMsgTest, ANoticeIsOnlyShownAsPlainTextOnOneLineAndClosesAfterOk) {
  CGoupSysMsgDlg* dialog = Open(1);
  EXPECT_EQ(dialog->GetWindowText(), u"提示"_s);
  EXPECT_FALSE(dialog->GetDlgItem(kIdAccept)->IsWindowVisible());
  EXPECT_FALSE(dialog->GetDlgItem(kIdSysMsgClose)->IsWindowVisible());
  // The tags appear literally and the CR LF pair has become a single space.
  EXPECT_EQ(dialog->View().Browser()->toPlainText(), u"<b>王五</b> 请求加入"_s);
  Click(*dialog, kIdSysMsgOk);
  // The click merely starts the close. The window is still there until the clock has moved on by
  // 100.
  EXPECT_FALSE(Closed());
  clock->advance(100);
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(groups->answers.empty());
}

TEST_F(GroupSysMsgTest, AnswersGoOutByKindAndChoice) {
  // Kind 8 answers the requester 4242 through the group, kinds 14 and 15 answer the admin 77
  // through the manager. A reason typed without choosing reject must not leak out: the first row
  // types one and sends no message field, the row of kind 14 types one and still sends the fixed
  // consent text.
  const struct {
    int kind;
    bool reject;
    QString reason;
    QString how;
    DWORD who;
    QString message;  // "strJoinMsg" of a join answer, "strMsg" of an invitation answer
  } cases[] = {
      {8, false, u"不要"_s, u"join"_s, 4242, {}},           {8, true, {}, u"join"_s, 4242, u""_s},
      {8, true, u"人满了"_s, u"join"_s, 4242, u"人满了"_s}, {14, false, u"不要"_s, u"accept"_s, 77, u"同意"_s},
      {15, true, u"不去"_s, u"reject"_s, 77, u"不去"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    groups->answers.clear();
    CGoupSysMsgDlg* dialog = Open(c.kind);
    EXPECT_EQ(dialog->GetWindowText(), u"群系统消息"_s);
    CWnd* reason = dialog->GetDlgItem(kIdRejectReason);
    EXPECT_FALSE(reason->IsWindowVisible());
    if (c.reject) {
      // The reason field comes into view with the choice to reject, not before.
      Click(*dialog, kIdReject);
      EXPECT_TRUE(reason->IsWindowVisible());
    }
    reason->Widget()->findChild<QLineEdit*>()->insert(c.reason);
    Click(*dialog, kIdSysMsgOk);
    ASSERT_EQ(groups->answers.size(), 1u);
    const Answer& answer = groups->answers[0];
    EXPECT_EQ(answer.how, c.how);
    EXPECT_EQ(answer.who, c.who);
    if (c.kind == 8) {
      BOOL allowed = TRUE;
      ASSERT_TRUE(SUCCEEDED(answer.data->GetBool(u"bAllowJoinGroup", &allowed)));
      EXPECT_EQ(allowed != FALSE, !c.reject);
      QString sent;
      // GetStr tells whether the field exists. An accepted request has no strJoinMsg at all, while
      // a rejection without a reason carries an empty one.
      EXPECT_EQ(BaseData::GetStr(answer.data.get(), u"strJoinMsg", sent), c.reject);
      EXPECT_EQ(sent, c.message);
      (void)groups->group->sink->OnMemberResult(CallbackResult::Success, kGroup, 4242, nullptr);
    } else {
      EXPECT_EQ(BaseData::ReadStr(answer.data.get(), u"strMsg"), c.message);
      (void)groups->sink->OnResult(CallbackResult::Success, nullptr);
    }
    // The answer closes the window a moment later.
    EXPECT_FALSE(Closed());
    clock->advance(100);
    EXPECT_TRUE(Closed());
    // Deletes this round's dialog before the next Open replaces the stored handle.
    QCoreApplication::sendPostedEvents();
  }
}

TEST_F(GroupSysMsgTest, AFailedAnswerTellsOnlyOfAFullGroupAndClosesAlways) {
  // The return code decides about the box: 0x1000B reports a full group, while 0x10001 closes the
  // dialog without a word.
  const struct {
    DWORD returnCode;
    std::vector<Box> boxes;
  } cases[] = {
      {0x1000B, {{u"提示"_s, u"该群已加满！"_s, homedeck::kBoxOk}}},
      {0x10001, {}},
  };
  for (const auto& c : cases) {
    homedeck->boxes.clear();
    CGoupSysMsgDlg* dialog = Open(14);
    Click(*dialog, kIdSysMsgOk);
    ComPtr<IBaseData> reply;
    ASSERT_TRUE(BaseData::CreateData(reply.Put()));
    (void)reply->SetDword(u"@CallbackResult_dwRetCode", c.returnCode);
    (void)groups->sink->OnResult(CallbackResult::ServerError, reply.get());
    // Checked before the clock moves, so the box has to come from the reply itself and not from
    // the delayed close.
    EXPECT_EQ(homedeck->boxes, c.boxes);
    clock->advance(100);
    EXPECT_TRUE(Closed());
    QCoreApplication::sendPostedEvents();
  }
}

TEST_F(GroupSysMsgTest, WithoutTheGroupNothingIsSentAndTheWindowStays) {
  CGoupSysMsgDlg* dialog = Open(8);
  // GetGroup still returns S_OK for the right number but now hands out a null group, so the dialog
  // has to check the pointer as well as the result.
  groups->group.reset();
  Click(*dialog, kIdSysMsgOk);
  clock->advance(100);
  EXPECT_FALSE(Closed());
}

}  // namespace
