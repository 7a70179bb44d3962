// The question list window: its rows' places and scrolling, the service's events, and
// answering: receipts on a click, the reply link, the answer dialog and the service's answers.
#include <gtest/gtest.h>

#include <map>

#include <QFontMetrics>
#include <QWidget>

#include "port/messages.h"
#include "port/ui/drawn_texts.h"
#include "port/ui/gdi.h"
#include "question_fakes.h"
#include "questions/question_list.h"
#include "testing/ui/recording_window.h"

namespace questions_test {
namespace {

using namespace homedeck::questions;

// Sums the widths of the columns before it, plus one pixel: the result column starts at x = 511.
constexpr int kResultLeft = 1 + 130 + 60 + 60 + 260;  // column 4 in mode 1

class QuestionListTest : public ::testing::Test {
 protected:
  // Both identities get a list before the window is made, so that neither lookup fails. The mode
  // is set before Create, and the filter is applied once the window exists. State 0 lets questions
  // of every state through.
  void open(const std::vector<QuestionFields>& toAnswer, int mode = kQuestionsToAnswer, BYTE state = 0) {
    services->questions->lists[StockQuestionIdentity::kAdmin] = Questions(toAnswer);
    services->questions->lists[StockQuestionIdentity::kUser] = Questions({});
    list = std::make_unique<CQuestionList>(services);
    list->SetMode(mode);
    ASSERT_TRUE(
        list->Create(QString(), QString(), WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 950, 400), &host, 9005));

    list->Filter(0, 0, state, nullptr, mode);
  }
  CRect rowRect(int shown) {
    (void)list->HitTest({0, 0});  // lays the rows out
    return list->Rows().Shown()[size_t(shown)].row;
  }
  // A click (press and release) at a point of the client area.
  void click(CPoint point) {
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  }
  // At x = 300 the point lies left of the result column at 511, so it hits the row but not its
  // reply link.
  CPoint inRow(int shown) { return {300, rowRect(shown).top + 8}; }
  // The middle of the reply link where the row draws it; rows without one take the place of
  // the link's second line.
  CPoint onLink(int shown) {
    // Paints the window with text recording on and looks for the link's word. Several rows draw
    // the same word, so its centre must also lie inside the wanted row. Without a match the point
    // stays at x = 519, 23 pixels below the row's top.
    const CRect row = rowRect(shown);
    port::ui::RecordDrawnTexts(true);
    (void)list->Widget()->grab();
    CPoint point(kResultLeft + 8, row.top + 3 + 20);
    for (const port::ui::DrawnText& drawn : port::ui::DrawnTexts(list->Widget()))
      if (drawn.text == u"回复"_s && row.PtInRect(CPoint(drawn.rect.center().x(), drawn.rect.center().y())))
        point = CPoint(drawn.rect.center().x(), drawn.rect.center().y());
    port::ui::RecordDrawnTexts(false);
    return point;
  }
  // Goes through services on each call, because one test replaces that object for every case of
  // its loop.
  const std::vector<FakeQuestionMgr::Request>& requests() { return services->questions->answers; }

  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  testing_ui::RecordingWindow host{{}};
  std::unique_ptr<CQuestionList> list;
};

TEST_F(QuestionListTest, AnEmptyListFillsTheClientWithoutScrollBar) {
  open({});
  (void)list->Widget()->grab();
  // With no rows the content height is the client height of 400 and not zero.
  EXPECT_EQ(list->ContentHeight(), 400);
  EXPECT_FALSE(list->ScrollBarShown());
  EXPECT_EQ(list->HitTest({300, 20}), -1);
}

TEST_F(QuestionListTest, RowsGrowWithTheirTextAndTheListScrollsByLines) {
  std::vector<QuestionFields> questions(8);
  for (int i = 0; i < 8; ++i) questions[size_t(i)] = {.index = DWORD(i + 1)};
  // The last question has the highest index and is therefore shown first, which makes row 0 the
  // tall one.
  questions.back().desc = QString(200, u'长');
  open(questions);
  (void)list->Widget()->grab();
  const CRect tall = rowRect(0);
  const CRect plain = rowRect(1);
  EXPECT_GE(plain.Height(), 28 + 18);  // at least the minimum text height and the row margin
  EXPECT_GT(tall.Height(), plain.Height());
  EXPECT_EQ(tall.top, 2);
  EXPECT_EQ(plain.top, tall.bottom);
  ASSERT_TRUE(list->ScrollBarShown());

  // The wheel distance sits in the high word. One notch towards the user is -120 and moves the
  // list by a single line step.
  list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(list->ScrollOffset(), kQuestionLineStep);
  // Hit testing takes client coordinates, so after scrolling row 1 is found one line step higher
  // than where it was laid out.
  EXPECT_EQ(list->HitTest({300, plain.top - kQuestionLineStep}), 1);
  list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  // The first line up undoes the wheel step; the second finds the list at the top, where the
  // offset must stay at 0 and not go negative.
  list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(list->ScrollOffset(), 0);
}

// The state and the reply link of an open question take the height their font's line measures
// (fonts here are taller than twelve pixels), one below the other.
TEST_F(QuestionListTest, TheStateAndTheReplyLinkShowTheirWholeText) {
  open({{.index = 1}});
  CFont listFont;  // the list's twelve-pixel 宋体
  (void)listFont.CreateFont(12, 0, 0, 90, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  const QFontMetrics metrics(listFont.GetQFont());
  port::ui::RecordDrawnTexts(true);
  (void)list->Widget()->grab();
  // Keyed by text, which is enough here because the single question draws each of the two words
  // once.
  std::map<QString, QRect> drawn;
  for (const port::ui::DrawnText& text : port::ui::DrawnTexts(list->Widget())) drawn[text.text] = text.rect;
  port::ui::RecordDrawnTexts(false);
  for (const QString& text : {u"未处理"_s, u"回复"_s}) {
    ASSERT_TRUE(drawn.contains(text)) << text.toStdString();
    EXPECT_GE(drawn[text].height(), metrics.height()) << text.toStdString();
    EXPECT_GE(drawn[text].width(), metrics.horizontalAdvance(text)) << text.toStdString();
  }
  EXPECT_FALSE(drawn[u"未处理"_s].intersects(drawn[u"回复"_s]));
}

TEST_F(QuestionListTest, ClickingAnUnresolvedRowSendsAReceiptAndWaitsForTheService) {
  open({{.index = 7, .group = 10, .asker = 2000}});
  click(inRow(0));
  ASSERT_EQ(requests().size(), 1u);
  IBaseData* receipt = requests()[0].data.get();
  EXPECT_EQ(requests()[0].group, 10u);
  // The receipt repeats the question's index, group and asker, sets the flag to 1 for read, and
  // carries an empty answer text.
  EXPECT_EQ(BaseData::ReadDword(receipt, u"dwQuestIndex"), 7u);
  EXPECT_EQ(BaseData::ReadByte(receipt, u"btProcessFlg"), 1);
  EXPECT_EQ(BaseData::ReadDword(receipt, u"dwAskerUin"), 2000u);
  EXPECT_TRUE(BaseData::ReadStr(receipt, u"strProcessDesc").isEmpty());
  // Sending the receipt changes nothing yet. The row stays unresolved until the service has
  // confirmed it.
  EXPECT_EQ(list->Rows().Shown()[0].state, kUnresolved);
  EXPECT_FALSE(list->AnswerDialog().GetSafeHwnd());

  (void)requests()[0].callback->OnResult(
      CallbackResult::Success,
      Result({{u"dwQuestIndex", 7}, {u"btProcessFlg", 0}, {u"dwProcessUin", 3000}, {u"dwProcessTime", 9}}).get());
  // "btProcessFlg" is a byte in the service's answer.
  ComPtr<IBaseData> answer = Result({{u"dwQuestIndex", 7}, {u"dwProcessUin", 3000}, {u"dwProcessTime", 9}});
  (void)answer->SetByte(u"btProcessFlg", 1);
  (void)requests()[0].callback->OnResult(CallbackResult::Success, answer.get());
  EXPECT_EQ(list->Rows().Shown()[0].state, kRead);
}

TEST_F(QuestionListTest, TheReplyLinkOpensTheAnswerDialogOnlyForOpenQuestions) {
  open({{.index = 1, .flag = 2}, {.index = 2, .flag = 1}, {.index = 3, .flag = 0}});  // shown 3, 2, 1
  // Row 0 is question 3 with flag 0. A click on its link counts as a click on the row too, so the
  // receipt goes out along with the dialog.
  click(onLink(0));
  EXPECT_TRUE(list->AnswerDialog().GetSafeHwnd());
  EXPECT_EQ(list->AnswerDialog().QuestionText(), u"浦发银行(600000)-问"_s);
  EXPECT_EQ(requests().size(), 1u);  // the receipt as well
  // Closes the dialog, so that the next check cannot be met by the window that is already open.
  list->AnswerDialog().DestroyWindow();

  click(onLink(1));  // read: the dialog, no receipt
  EXPECT_TRUE(list->AnswerDialog().GetSafeHwnd());
  EXPECT_EQ(requests().size(), 1u);
  list->AnswerDialog().DestroyWindow();

  click(onLink(2));  // answered: nothing
  click(inRow(2));
  EXPECT_FALSE(list->AnswerDialog().GetSafeHwnd());
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(QuestionListTest, MyQuestionsTakeNoClicks) {
  open({}, kMyQuestions);
  // The list was opened empty, so the question is put into the service afterwards and read by the
  // explicit update.
  services->questions->lists[StockQuestionIdentity::kUser] = Questions({{.index = 4}});
  list->OnQuestionListUpdated();
  ASSERT_EQ(list->Rows().FindShown(4), 0);
  click(onLink(0));
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(list->AnswerDialog().GetSafeHwnd());
}

TEST_F(QuestionListTest, TheAnswerDialogSendsTheTypedAnswer) {
  // Records the dialog's message box in place of showing it, which would otherwise wait for a
  // user.
  testing_support::RecordedMessageBoxes boxes;
  open({{.index = 5, .group = 12, .asker = 2001, .flag = 1}}, kQuestionsToAnswer, kRead);
  click(onLink(0));
  // The dialog object belongs to the list, so the reference stays usable after its window is
  // closed and can be asked for its handle.
  CStockAnswerDlg& dialog = list->AnswerDialog();
  ASSERT_TRUE(dialog.GetSafeHwnd());
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(boxes.texts, QStringList{u"回复内容不能为空"_s});
  EXPECT_EQ(boxes.captions, QStringList{u"提示："_s});
  // An empty answer sends nothing, and the dialog stays open for the text typed next.
  EXPECT_TRUE(requests().empty());

  dialog.GetDlgItem(kIdAnswerEdit)->SetWindowText(u"逢高减仓"_s);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_FALSE(dialog.GetSafeHwnd());
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].group, 12u);
  // Flag 2 marks the request as an answer, where a receipt carries 1.
  EXPECT_EQ(BaseData::ReadByte(requests()[0].data.get(), u"btProcessFlg"), 2);
  EXPECT_EQ(BaseData::ReadStr(requests()[0].data.get(), u"strProcessDesc"), u"逢高减仓"_s);
  EXPECT_EQ(BaseData::ReadDword(requests()[0].data.get(), u"dwAskerUin"), 2001u);

  ComPtr<IBaseData> answered =
      Result({{u"dwQuestIndex", 5}, {u"dwProcessUin", 1000}}, {{u"strProcessDesc", u"逢高减仓"_s}});
  (void)answered->SetByte(u"btProcessFlg", 2);
  (void)requests()[0].callback->OnResult(CallbackResult::Success, answered.get());
  // The filter was opened for read questions. The confirmed answer turns this one into an answered
  // question, so it leaves the view while its record stays among the stored rows with the new
  // text.
  EXPECT_EQ(list->Rows().FindShown(5), -1);  // no longer a read question
  EXPECT_EQ(list->Rows().Rows(kQuestionsToAnswer)[0].answer, u"逢高减仓"_s);
}

TEST_F(QuestionListTest, RefusedAnswersAreExplainedOrTakenAsTheServerKeepsThem) {
  struct Case {
    DWORD retCode;
    QStringList boxes;
    int state;
  };
  // The first code has its own text, the second stands for any other failure. The third shows no
  // box and takes the question as answered. None of the boxes repeats the message text that came
  // with the reply.
  for (const Case& c : {Case{0x0204FF08, {u"此问题已被其他管理员回复"_s}, kUnresolved},
                        Case{0x00010001, {u"管理员答股失败"_s}, kUnresolved}, Case{0x0204FF07, {}, kAnswered}}) {
    SCOPED_TRACE(c.retCode);
    // Fresh services for each case, so the request at index 0 and the recorded boxes belong to
    // this case.
    services = std::make_shared<FakeServices>();
    open({{.index = 5}}, kQuestionsToAnswer, kUnresolved);
    click(inRow(0));
    ComPtr<IBaseData> refused = Result({{u"dwQuestIndex", 5}, {u"dwRetCode", c.retCode}, {u"dwProcessUin", 3000}},
                                       {{u"strRetMsg", u"管理员答股服务器无响应"_s}});
    (void)refused->SetByte(u"btProcessFlg", 2);
    (void)requests()[0].callback->OnResult(CallbackResult::Failed, refused.get());
    EXPECT_EQ(services->boxes, c.boxes);
    // The view is filtered for unresolved questions, yet in the third case the row is still at
    // position 0 although its state has become answered.
    ASSERT_EQ(list->Rows().FindShown(5), 0);  // never removed by a refusal
    EXPECT_EQ(list->Rows().Shown()[0].state, c.state);
  }
}

TEST_F(QuestionListTest, AnAnswerArrivingAfterTheListIsGoneReachesNothing) {
  open({{.index = 5}});
  click(inRow(0));
  // Takes its own reference, so the call-back can still be invoked once the list is destroyed. It
  // then has to notice that its target is gone and still report S_OK.
  ComPtr<ISinkHelper> callback = requests()[0].callback;
  list.reset();
  EXPECT_TRUE(services->sinks.empty());
  EXPECT_EQ(callback->OnResult(CallbackResult::Success, Result({{u"dwQuestIndex", 5}}).get()), S_OK);
}

TEST(StockAnswerDlgTest, LongQuestionsAreCutTo63Characters) {
  struct Case {
    int length;
    QString shown;
  };
  // Up to 65 characters are shown whole. With 66 the text becomes its first 63 plus five dots, 68
  // characters in all.
  for (const Case& c : {Case{65, QString(65, u'问')}, Case{66, QString(63, u'问') + u"....."_s}}) {
    CStockAnswerDlg dialog;
    // No target and no window are needed, since the shortened text is ready as soon as it is set.
    dialog.SetTarget(nullptr, 1, QString(c.length, u'问'));
    EXPECT_EQ(dialog.QuestionText(), c.shown);
  }
}

TEST_F(QuestionListTest, TheServiceEventsKeepTheRowsCurrent) {
  open({{.index = 1}});
  ASSERT_EQ(services->eventSinks().size(), 1u);
  IStockQuestionEventSink* sink = services->eventSinks()[0];
  (void)sink->OnNewStockQuestion(9, Question({.index = 9, .asker = 2002}).get());
  // The new question goes to the front, having the highest index.
  EXPECT_EQ(list->Rows().Shown().front().index, 9u);

  services->questions->lists[StockQuestionIdentity::kAdmin] = Questions({{.index = 1}, {.index = 2}, {.index = 3}});
  (void)sink->OnStockQuestionsReloaded();
  // The reload replaces the rows with what the service now holds. Question 9 came by event and is
  // not in that list, so three rows remain, with 3 at the front.
  EXPECT_EQ(list->Rows().Shown().size(), 3u);
  EXPECT_EQ(list->Rows().Shown().front().index, 3u);
}

}  // namespace
}  // namespace questions_test
