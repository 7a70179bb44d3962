// The message-record dialog over a seeded history: the page it opens on, the page controls'
// states, the page box, the date jump, double-clicks handed to the host, the manager link, and
// the dialog the main-window manager opens on a host window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QTest>
#include <QWidget>

#include "../view/history_fixture.h"
#include "dialog/dlg_msg_record.h"
#include "lookkit/button_ex.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using namespace records_test;
using testing_ui::RecordingWindow;

namespace {

class RecordDialogTest : public ::testing::Test, protected HistoryFixture {
 protected:
  void SetUp() override { openHistory(); }
  void open(int records) {
    seed(records);
    ASSERT_TRUE(dialog.Create(kMsgRecordTemplate, &host));
    dialog.InitData(kBuddyAspect, kBuddy, 0);
  }
  // Page box text, count label, and which of first, previous, next, last and the box are on.
  static std::tuple<QString, QString, QString> controlsOf(CDlgMsgRecord& shown) {
    QString enabled;
    for (int id : {kIdFirstPage, kIdPrevPage, kIdNextPage, kIdLastPage, kIdPageBox})
      enabled += shown.GetDlgItem(id)->IsWindowEnabled() ? u'1' : u'0';
    return {shown.GetDlgItem(kIdPageBox)->GetWindowText(), shown.GetDlgItem(kIdPageCount)->GetWindowText(), enabled};
  }
  std::tuple<QString, QString, QString> controls() { return controlsOf(dialog); }
  void press(int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  testing_ui::FakeWebPages pages;
  RecordingWindow host{{WM_RECORD_SHOW, WM_RECORD_OPENRESULT, WM_RECORD_CLICKED}};
  CDlgMsgRecord dialog{&host};
};

TEST_F(RecordDialogTest, OpensOnTheLastPageWithThePageControlsToMatch) {
  struct Case {
    int records;
    std::tuple<QString, QString, QString> shown;
  };
  const Case cases[] = {{0, {u"0"_s, u"页/0页"_s, u"00000"_s}},
                        {50, {u"1"_s, u"页/1页"_s, u"00000"_s}},
                        {120, {u"3"_s, u"页/3页"_s, u"11001"_s}}};
  for (const Case& c : cases) {
    // Each case its own conversation and dialog.
    const DWORD peer = kBuddy + DWORD(c.records) + 1;
    for (int i = 0; i < c.records; ++i) save(kBuddyAspect, peer, {u"m"_s});
    CDlgMsgRecord fresh(&host);
    ASSERT_TRUE(fresh.Create(kMsgRecordTemplate, &host));
    fresh.InitData(kBuddyAspect, peer, 0);
    EXPECT_EQ(controlsOf(fresh), c.shown) << c.records << " records";
  }
}

TEST_F(RecordDialogTest, PageButtonsWalkThePages) {
  open(120);
  press(kIdFirstPage);
  EXPECT_EQ(controls(), std::make_tuple(u"1"_s, u"页/3页"_s, u"00111"_s));
  press(kIdNextPage);
  EXPECT_EQ(controls(), std::make_tuple(u"2"_s, u"页/3页"_s, u"11111"_s));
  press(kIdPrevPage);
  EXPECT_EQ(dialog.CurrentPage(), 1);
  press(kIdLastPage);
  EXPECT_EQ(dialog.CurrentPage(), 3);
  EXPECT_EQ(dialog.View().CurrentPage(), 3);
}

// The page buttons' pictures are in the skin's msgmgr folder; without them each is a plain fill.
TEST_F(RecordDialogTest, ThePageButtonsFindTheirPictures) {
  open(0);
  for (int id : {kIdFirstPage, kIdPrevPage, kIdNextPage, kIdLastPage}) {
    auto* button = dynamic_cast<CButtonEx*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->GetTile().IsRectEmpty()) << id;
  }
}

TEST_F(RecordDialogTest, ThePageBoxKeepsToThePages) {
  open(120);
  const std::pair<QString, int> typed[] = {{u"0"_s, 1},   {u"-1"_s, 1},  {u"999"_s, 3},
                                           {u" 2x"_s, 2}, {u"-5"_s, -5}, {u"abc"_s, 1}};
  for (const auto& [text, page] : typed) {
    dialog.GetDlgItem(kIdPageBox)->SetWindowText(text);
    dialog.GoToTypedPage();
    EXPECT_EQ(dialog.CurrentPage(), page) << text.toStdString();
  }
  // Enter typed into the box turns to its page, wherever the application's focus is.
  dialog.GetDlgItem(kIdPageBox)->SetWindowText(u"2"_s);
  QTest::keyClick(dialog.GetDlgItem(kIdPageBox)->Widget(), Qt::Key_Return);
  EXPECT_EQ(dialog.CurrentPage(), 2);
  // Esc and Enter never close the dialog.
  for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
    MSG msg{dialog.GetSafeHwnd(), WM_KEYDOWN, key, 0};
    EXPECT_TRUE(dialog.PreTranslateMessage(&msg));
  }
  EXPECT_TRUE(dialog.GetSafeHwnd());
}

TEST_F(RecordDialogTest, PickingADayShowsItsPage) {
  seed(100, kDayOne);
  seed(20, kDayTwo);
  ASSERT_TRUE(dialog.Create(kMsgRecordTemplate, &host));
  dialog.InitData(kBuddyAspect, kBuddy, 0);
  dialog.DatePicker()->setDate(kDayOne.date());
  EXPECT_EQ(dialog.CurrentPage(), 1);
  EXPECT_EQ(std::get<0>(controls()), u"1"_s);
  dialog.DatePicker()->setDate(QDate(2020, 1, 1));
  EXPECT_EQ(dialog.CurrentPage(), 1);
  dialog.DatePicker()->setDate(kDayTwo.date());
  EXPECT_EQ(dialog.CurrentPage(), 3);
}

TEST_F(RecordDialogTest, DoubleClicksReachTheHostAndTheLinkOpensTheManager) {
  open(3);
  (void)dialog.SendMessage(WM_RECORD_VIEWDBLCLK, 7, 0);
  const std::vector<DWORD> found = {1};
  dialog.ShowSearchResult(&found, u"m"_s);
  (void)dialog.SendMessage(WM_RECORD_VIEWDBLCLK, 1, 0);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].id, WM_RECORD_SHOW);
  EXPECT_EQ(host.messages[0].wParam, 7u);
  EXPECT_EQ(host.messages[1].id, WM_RECORD_OPENRESULT);
  EXPECT_EQ(host.messages[1].wParam, 1u);

  (void)dialog.SendMessage(WM_RECORD_LINKMGR, 0, 0);
  EXPECT_EQ(testing_ui::State().homedeck->argsOf(u"ShowMessageManager"_s),
            (std::vector<QStringList>{{kBuddyAspect, QString::number(kBuddy)}}));
}

TEST_F(RecordDialogTest, TheOpenedDialogShowsTheConversationAndGoesWithItsHost) {
  seed(3);
  auto host = std::make_unique<RecordingWindow>(std::set<UINT>{});
  const HWND window = OpenMessageRecord(host->GetSafeHwnd(), kBuddy, kBuddyAspect, 0, TRUE);
  ASSERT_TRUE(window);
  auto* opened = static_cast<CDlgMsgRecord*>(CWnd::FromHandle(window));
  EXPECT_EQ(opened->View().GetRecordCount(), 3);
  EXPECT_FALSE(opened->GetDlgItem(kIdManagerLink)->Widget()->isHidden());  // shown (in a hidden host)
  host.reset();
  QCoreApplication::processEvents();
}

}  // namespace
