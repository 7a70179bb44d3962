// The ask dialog and the question list over Kernel's stock-question service, its requests
// answered by the scripted group service as command 0x2460.
#include <gtest/gtest.h>

#include "port/messages.h"
#include "question_fakes.h"
#include "questions/question_list.h"
#include "questions/stock_ask_dlg.h"
#include "testing/event_loop.h"
#include "testing/login/groups_core.h"
#include "testing/ui/recording_window.h"

namespace questions_test {
namespace {

using namespace homedeck::questions;
using testing_login::groups::FakeScriptedService;
using testing_login::groups::GroupsCore;

// Scripted replies are queued, and sent requests looked up, by this command together with one of
// the sub-commands below.
constexpr WORD kQuestions = 0x2460;
constexpr WORD kAskSub = 0;
constexpr WORD kListSub = 1;
constexpr WORD kAnswerSub = 3;

// Stands in for the search and chosen-stock windows. It reports the same stock every time, so the
// dialog's stock check passes without any interaction.
class NoBoxes final : public AskStockBoxes {
 public:
  bool Create(CWnd*) override { return true; }
  CWnd* SearchBox() override { return nullptr; }
  CWnd* ChosenStock() override { return nullptr; }
  void SetSearchText(const QString&) override {}
  void ForwardKeysTo(HWND) override {}
  void ClearChosen() override {}
  void AddChosen(const homedeck::stockpanels::StockEntry&) override {}
  bool FirstChosen(homedeck::stockpanels::StockEntry* entry) override {
    *entry = {u"600000"_s, u"Bank"_s, {}};
    return true;
  }
};

// A list page of one unresolved question (index, asker) of group 77 and no further page.
QByteArray OnePage(DWORD index, DWORD asker) {
  // The fields are written one after another with no names or offsets, so their order here has to
  // match the order in which the service reads them.
  QByteArray out = FakeScriptedService::Result(0) + QByteArray(1, '\0');
  FakeScriptedService::PutWord(out, 1);
  FakeScriptedService::PutDword(out, index);
  FakeScriptedService::PutDword(out, asker);
  FakeScriptedService::PutByte(out, 1);
  for (const QString& text : {u"600000"_s, u"Bank"_s, u"up?"_s}) FakeScriptedService::PutText(out, text);
  for (int i = 0; i < 3; ++i) FakeScriptedService::PutByte(out, 0);
  FakeScriptedService::PutDword(out, 0);  // appointed administrator
  FakeScriptedService::PutByte(out, 0);   // unresolved
  FakeScriptedService::PutText(out, {});
  // 77 is the group the question belongs to, and the receipt test expects its request to be
  // addressed there.
  for (DWORD value : {0u, 77u, 0u, 0u}) FakeScriptedService::PutDword(out, value);
  return out;
}

// Puts the real question service, running on the scripted core, behind the fake services that the
// dialog and the list are given.
class QuestionServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    services->service = m_core.service<IStockQuestionMgr>();
    ASSERT_TRUE(services->service);
  }

  // Declared before the services so that it is destroyed after them, as they hold a service
  // obtained from it.
  GroupsCore m_core;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(QuestionServiceTest, AnAskedQuestionTravelsAndTheConfirmedOneReachesTheCentre) {
  QByteArray accepted = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(accepted, 41);
  // Queued before OK is pressed, so the reply is there when the request goes out. It carries the
  // new question's index, 41.
  m_core.fake().queue(kQuestions, kAskSub, accepted);
  CStockAskDlg dialog(77, services, std::make_unique<NoBoxes>());
  ASSERT_TRUE(dialog.Create(661, nullptr));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kTypeButtonIds[1], BN_CLICKED), 0);
  dialog.Description().SetWindowText(u"up?"_s);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

  // The reply is delivered through the event loop, so the test has to keep it running until the
  // question is handed over.
  ASSERT_TRUE(testing_support::runUntil([&] { return !services->handedOver.empty(); }));
  const auto sent = m_core.fake().requests(kQuestions, kAskSub);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.toUin, 77u);
  // The type byte is 2 because the second type button was pressed. Three NUL-terminated texts and
  // zeroed options follow: 1 + 7 + 5 + 4 + 12 = 29 bytes. The length is explicit because the body
  // contains NULs, and the literal is split so that the digits of 600000 are not read as part of
  // the hex escape.
  EXPECT_EQ(sent[0].body, QByteArray("\x02"
                                     "600000\0Bank\0up?\0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                     29));
  // The object handed over joins the index from the reply with the group the dialog was opened
  // for.
  IBaseData* question = services->handedOver[0].get();
  EXPECT_EQ(BaseData::ReadDword(question, u"dwQuestIndex"), 41u);
  EXPECT_EQ(BaseData::ReadDword(question, u"dwQuestionGroupId"), 77u);
  EXPECT_FALSE(dialog.GetSafeHwnd());
}

// Clicking an unresolved question sends a receipt, and the row turns to read only when the service
// confirms it.
TEST_F(QuestionServiceTest, AReceiptTravelsAndTheConfirmationMarksTheRowRead) {
  QByteArray none = FakeScriptedService::Result(0) + QByteArray(1, '\0');  // no questions of my own
  FakeScriptedService::PutWord(none, 0);
  // Replies are used in the order queued: the empty one answers the request for the user's own
  // questions, the next the request for those to answer.
  m_core.fake().queue(kQuestions, kListSub, none);
  m_core.fake().queue(kQuestions, kListSub, OnePage(9, 20002));
  const auto refreshed = testing_login::groups::Results::Make();
  ASSERT_EQ(services->service->UpdateAllStockQuestion(refreshed->plain()), S_OK);
  // The list is built only after the refresh has reported, so the question is already held by the
  // service when the filter runs.
  ASSERT_TRUE(testing_support::runUntil([&] { return !refreshed->results.empty(); }));

  testing_ui::RecordingWindow host{{}};
  CQuestionList list(services);
  ASSERT_TRUE(list.Create(QString(), QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 300), &host, 9005));
  list.Filter(0, 0, 0, nullptr, kQuestionsToAnswer);
  ASSERT_EQ(list.Rows().FindShown(9), 0);

  QByteArray processed = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(processed, 1700000000);
  m_core.fake().queue(kQuestions, kAnswerSub, processed);
  (void)list.HitTest({0, 0});
  const CRect row = list.Rows().Shown()[0].row;
  // Press and release land on the same point, 8 pixels below the row's top, so that they count as
  // a click on that row.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, row.top + 8));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, row.top + 8));
  ASSERT_TRUE(testing_support::runUntil([&] { return list.Rows().Shown()[0].state == kRead; }));
  const auto sent = m_core.fake().requests(kQuestions, kAnswerSub);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.toUin, 77u);
  // Numbers travel high byte first: index 9, asker 0x4E22 (20002), then flag 1 for read and a zero
  // byte, 10 bytes in all.
  EXPECT_EQ(sent[0].body, QByteArray("\x00\x00\x00\x09\x00\x00\x4E\x22\x01\x00", 10));
  // The time comes from the reply queued above, not from the local clock.
  EXPECT_EQ(list.Rows().Shown()[0].processTime, 1700000000u);
}

}  // namespace
}  // namespace questions_test
