// The ask dialog: what it sends, the refusals it explains, the search box's notices, and the
// stock key records.
#include <gtest/gtest.h>

#include "panel/stock_search_ctrl.h"
#include "port/messages.h"
#include "question_fakes.h"
#include "questions/stock_ask_dlg.h"
#include "testing/event_loop.h"
#include "widgetry/self_stock_search_list.h"

namespace questions_test {
namespace {

using namespace homedeck::questions;
using homedeck::stockpanels::StockEntry;

// The chosen-stock window as a list of entries; the search box's text.
class FakeBoxes final : public AskStockBoxes {
 public:
  // The list belongs to the fixture, so a test can change the chosen stock after the dialog has
  // taken ownership of the boxes.
  explicit FakeBoxes(std::vector<StockEntry>* chosen) : m_chosen(chosen) {}
  bool Create(CWnd*) override { return true; }
  CWnd* SearchBox() override { return nullptr; }
  CWnd* ChosenStock() override { return nullptr; }
  void SetSearchText(const QString& text) override { searchText = text; }
  void ForwardKeysTo(HWND) override {}
  void ClearChosen() override { m_chosen->clear(); }
  void AddChosen(const StockEntry& entry) override { m_chosen->push_back(entry); }
  bool FirstChosen(StockEntry* entry) override {
    // An empty list returns false and leaves the entry untouched; the dialog treats this as no
    // stock chosen.
    if (m_chosen->empty()) return false;
    *entry = m_chosen->front();
    return true;
  }
  QString searchText;

 private:
  std::vector<StockEntry>* m_chosen;
};

// The dialog is declared last and therefore destroyed first, while the chosen list its boxes point
// to still exists.
class StockAskTest : public ::testing::Test {
 protected:
  // Uses the services as they are at this moment, so a test sets administrators and names before
  // calling it.
  void open(DWORD group = 10) {
    dialog = std::make_unique<CStockAskDlg>(group, services, std::make_unique<FakeBoxes>(&chosen));
    ASSERT_TRUE(dialog->Create(661, nullptr));
  }
  // SendMessage returns after the dialog has handled the button, so requests and message boxes can
  // be checked right away.
  void ok() { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
  // Goes through the current services, so after a test replaces them it sees only the new
  // requests.
  const std::vector<FakeQuestionMgr::Request>& asks() { return services->questions->asks; }

  testing_support::RecordedMessageBoxes boxes;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::vector<StockEntry> chosen;
  std::unique_ptr<CStockAskDlg> dialog;
};

// Entry 0 addresses all administrators and the others follow in the given order, so entry 2 is the
// second one, 3001.
TEST_F(StockAskTest, OpensWithTheGroupAndItsAdministrators) {
  services->admins[10] = {3000, 3001};
  services->names = {{3000, u"老师"_s}, {3001, u"助教"_s}};
  open();
  EXPECT_EQ(dialog->GetWindowText(), u"请输入您的问题-群10(10)"_s);
  ASSERT_EQ(dialog->Addressee().GetCount(), 3);
  EXPECT_EQ(dialog->Addressee().GetLBText(0), u"所有管理员"_s);
  EXPECT_EQ(dialog->Addressee().GetLBText(2), u"助教"_s);
  EXPECT_EQ(dialog->Addressee().GetCurSel(), 0);
  EXPECT_EQ(dialog->QuestionType(), 1);
}

// Three attempts, each refused with one message: no stock, no description, and a stock whose code
// is empty. In the last the description is empty too, so its message shows that the stock is
// checked first.
TEST_F(StockAskTest, MissingStockOrDescriptionSendsNothing) {
  open();
  dialog->Description().SetWindowText(u"能买吗"_s);
  ok();
  chosen.push_back({u"600000"_s, u"浦发银行"_s, {}});
  dialog->Description().SetWindowText(QString());
  ok();
  chosen.front().code.clear();
  ok();
  EXPECT_EQ(boxes.texts, (QStringList{u"股票代码不能为空"_s, u"问题描述不能为空"_s, u"股票代码不能为空"_s}));
  EXPECT_EQ(boxes.captions, (QStringList{u"提示："_s, u"提示："_s, u"提示："_s}));
  EXPECT_TRUE(asks().empty());
}

// Entry 0 sends no appointment, with or without administrators in the group. Entry 2 sends the
// flag 1 and 3001.
TEST_F(StockAskTest, SendsTheQuestionAsChosen) {
  struct Case {
    std::vector<DWORD> admins;
    int addressee;
    BYTE appointed;
    DWORD uin;
  };
  for (const Case& c : {Case{{}, 0, 0, 0}, Case{{3000, 3001}, 0, 0, 0}, Case{{3000, 3001}, 2, 1, 3001}}) {
    SCOPED_TRACE(c.addressee);
    // Fresh services for each case, so that exactly one request is expected every time.
    services = std::make_shared<FakeServices>();
    services->admins[10] = c.admins;
    chosen = {{u"600000"_s, u"浦发银行"_s, {}}};
    open();
    (void)dialog->Addressee().SetCurSel(c.addressee);
    // The array starts at 0 and the types at 1, so element 7 is type 8.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kTypeButtonIds[7], BN_CLICKED), 0);  // "求牛股"
    dialog->NeedRead().SetCheck(BST_CHECKED);
    dialog->Description().SetWindowText(u"后市如何"_s);
    ok();
    ASSERT_EQ(asks().size(), 1u);
    EXPECT_EQ(asks()[0].group, 10u);
    IBaseData* sent = asks()[0].data.get();
    EXPECT_EQ(BaseData::ReadDword(sent, u"dwGroupId"), 10u);
    EXPECT_EQ(BaseData::ReadByte(sent, u"btStockQuestType"), 8);
    EXPECT_EQ(BaseData::ReadStr(sent, u"strStockCode"), u"600000"_s);
    EXPECT_EQ(BaseData::ReadStr(sent, u"strStockName"), u"浦发银行"_s);
    EXPECT_EQ(BaseData::ReadStr(sent, u"strQuestionDesc"), u"后市如何"_s);
    EXPECT_EQ(BaseData::ReadByte(sent, u"btAppointAdmFlag"), c.appointed);
    EXPECT_EQ(BaseData::ReadDword(sent, u"dwAppointAdmUin"), c.uin);
    EXPECT_EQ(BaseData::ReadByte(sent, u"btNeedReadFlag"), 1);
    EXPECT_EQ(BaseData::ReadByte(sent, u"btPriorityFlag"), 0);
    // The default of 9 is returned for a missing field, so reading 0 here proves that the dialog
    // wrote it.
    EXPECT_EQ(BaseData::ReadByte(sent, u"btAskType", 9), 0);
    EXPECT_EQ(BaseData::ReadDword(sent, u"dwAskCost", 9), 0u);
    // Choosing a type must release the previous one, so each of the nine buttons is checked.
    for (int type = 1; type <= 9; ++type) EXPECT_EQ(dialog->TypeButton(type).GetCheck() == BST_CHECKED, type == 8);
  }
}

// The fake manager only records the request, and the test plays the service by calling the
// recorded callback itself.
TEST_F(StockAskTest, AConfirmedQuestionGoesToTheCentreAndClosesTheDialog) {
  chosen = {{u"600000"_s, u"浦发银行"_s, {}}};
  open();
  dialog->Description().SetWindowText(u"后市如何"_s);
  ok();
  ASSERT_EQ(asks().size(), 1u);
  const ComPtr<IBaseData> recorded = Question({.index = 1700000000, .asker = 1000});
  (void)asks()[0].callback->OnResult(CallbackResult::Success, recorded.get());
  ASSERT_EQ(services->handedOver.size(), 1u);
  // Compares pointers: the confirmed object itself is passed on, not a copy or the data that was
  // sent.
  EXPECT_EQ(services->handedOver[0].get(), recorded.get());
  EXPECT_FALSE(dialog->GetSafeHwnd());
  // The window is gone at once, but the notice of its closing may come later through the event
  // loop.
  EXPECT_TRUE(testing_support::runUntil([&] { return services->closed == std::vector<LONG>{0}; }));
}

// Every case carries the same server message, yet only the timeout shows it, in brackets after a
// general text. The two known return codes have fixed wordings that replace it.
TEST_F(StockAskTest, RefusalsAreExplainedAndTheDialogStaysAsItWas) {
  struct Case {
    LONG code;
    DWORD retCode;
    QString text;
  };
  for (const Case& c : {Case{CallbackResult::Failed, 0x0204FF0A, u"您今天问股次数过量，请明天再问"_s},
                        Case{CallbackResult::Failed, 0x0204FF0C, u"指定解决问题人非管理员"_s},
                        Case{CallbackResult::TimeOut, 0, u"成员问股失败(服务器无响应)"_s}}) {
    SCOPED_TRACE(c.retCode);
    services = std::make_shared<FakeServices>();
    chosen = {{u"600000"_s, u"浦发银行"_s, {}}};
    open();
    dialog->Description().SetWindowText(u"后市如何"_s);
    ok();
    ASSERT_EQ(asks().size(), 1u);
    (void)asks()[0].callback->OnResult(c.code,
                                       Result({{u"dwRetCode", c.retCode}}, {{u"strRetMsg", u"服务器无响应"_s}}).get());
    // These explanations go through the services, whereas the missing-input messages are caught by
    // the fixture's own recorder.
    EXPECT_EQ(services->boxes, QStringList{c.text});
    // The window, the description and the chosen stock all survive, so the user can correct the
    // question and send it again.
    EXPECT_TRUE(dialog->GetSafeHwnd());
    EXPECT_EQ(dialog->Description().GetWindowText(), u"后市如何"_s);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(services->handedOver.empty());
  }
}

// The pending request can outlive the dialog, so a late success must neither touch the destroyed
// object nor hand over the question.
TEST_F(StockAskTest, AnAnswerAfterTheDialogIsGoneReachesNothing) {
  chosen = {{u"600000"_s, u"浦发银行"_s, {}}};
  open();
  dialog->Description().SetWindowText(u"后市如何"_s);
  ok();
  // Holds its own reference, so the callback still exists after the dialog is destroyed.
  const ComPtr<ISinkHelper> callback = asks()[0].callback;
  dialog.reset();
  (void)callback->OnResult(CallbackResult::Success, Question({.index = 1}).get());
  EXPECT_TRUE(services->handedOver.empty());
}

// The last argument of a notice tells its kind: 1 brings a search text, 2 a cleared box, 3 the
// search button.
TEST_F(StockAskTest, SearchNoticesDriveTheDropDownAndTheChosenStock) {
  open();
  // Only a raw pointer to the characters is passed, so the string is kept in a variable that lives
  // through the call.
  const QString typed = u"zzz"_s;
  dialog->SendMessage(UM_STOCK_SEARCH_NOTIFY, WPARAM(typed.utf16()), 1);  // no hits
  EXPECT_TRUE(dialog->DropDown()->IsWindowVisible());
  EXPECT_EQ(dialog->DropDown()->GetShowResultStatus(), 1);

  const QString empty;
  // An empty text hides the list instead of showing it with no hits.
  dialog->SendMessage(UM_STOCK_SEARCH_NOTIFY, WPARAM(empty.utf16()), 1);
  EXPECT_FALSE(dialog->DropDown()->IsWindowVisible());

  chosen = {{u"600000"_s, u"浦发银行"_s, {}}};
  // Sent before the clearing notice, since afterwards an empty list could not show that the button
  // leaves the stock alone.
  dialog->SendMessage(UM_STOCK_SEARCH_NOTIFY, 0, 3);  // the search button: nothing
  EXPECT_EQ(chosen.size(), 1u);
  dialog->SendMessage(UM_STOCK_SEARCH_NOTIFY, 0, 2);  // the box was cleared
  EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace questions_test
