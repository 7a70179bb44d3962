/*
 * Runs the message box, the input box and the pop-up notice against fake services. The first two
 * go through the services' RunModal, which records the box and then calls the test's modal
 * function; that one queues a click or some typing with RunWith and lets the real dialog run until
 * it ends. The pop-up is modeless: the tests find it in the list of living dialogs, and a timer
 * ends it, so a manual clock has to be in place before it opens.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "dialog_fakes.h"
#include "dialogs/message_dlg.h"
#include "dialogs/shell_boxes.h"
#include "manager/dialog_templates.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;
using dialogs_test::Click;
using dialogs_test::FakeDialogServices;
using dialogs_test::RunWith;

namespace {

// Places are compared in the parent's client area, because screen places shift with the window.
CRect ClientRectOf(CWnd& control) {
  CRect rect;
  control.GetWindowRect(&rect);
  control.GetParent()->ScreenToClient(&rect);
  return rect;
}

CWnd& Item(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  EXPECT_NE(item, nullptr) << id;
  return *item;
}

// The pop-ups alive now (they are the only top-level message boxes the tests leave open).
std::vector<CMessageDlg*> Popups() {
  std::vector<CMessageDlg*> found;
  for (CBaseDlg* dialog : CBaseDlg::Dialogs())
    if (auto* box = dynamic_cast<CMessageDlg*>(dialog); box && box->IsPopup()) found.push_back(box);
  return found;
}

class MessageDlgTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDialogServices> m_services = std::make_shared<FakeDialogServices>();
};

TEST_F(MessageDlgTest, ButtonsFollowTheKind) {
  struct Case {
    BYTE kind;
    QString okText;
    bool cancelShown;
    QString cancelText;
  };
  // Kind 7 is a value without buttons of its own: it gets a lone OK, like kKindOk.
  const Case cases[] = {
      {dlg::kKindOk, u"确定"_s, false, u"取消"_s},
      {dlg::kKindYesNo, u"是"_s, true, u"否"_s},
      {dlg::kKindOkCancel, u"确定"_s, true, u"取消"_s},
      {7, u"确定"_s, false, u"取消"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    CMessageDlg box(nullptr, m_services);
    box.SetContent(u"标题"_s, u"正文"_s, c.kind, 0);
    ASSERT_TRUE(box.Create(homedeck::templates::kMessageBox, nullptr));
    CRect client;
    box.GetClientRect(&client);
    // The place at the right end, 70 × 24 pixels. A visible Cancel takes it and OK stands 74
    // further left, its width and a gap of 4; without Cancel, OK takes it.
    const CRect right(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5);
    CWnd& ok = Item(box, IDOK);
    CWnd& cancel = Item(box, IDCANCEL);
    EXPECT_EQ(ok.GetWindowText(), c.okText);
    EXPECT_EQ(cancel.GetWindowText(), c.cancelText);
    // The style bit is the control's own flag, so the check holds whether or not the box itself is
    // on screen.
    EXPECT_EQ(bool(cancel.GetStyle() & WS_VISIBLE), c.cancelShown);
    if (c.cancelShown) {
      EXPECT_EQ(ClientRectOf(cancel), right);
      EXPECT_EQ(ClientRectOf(ok), CRect(right.left - 74, right.top, right.right - 74, right.bottom));
    } else {
      EXPECT_EQ(ClientRectOf(ok), right);
    }
    EXPECT_EQ(box.GetWindowText(), u"标题"_s);
    EXPECT_EQ(Item(box, dlg::kIdMessageText).GetWindowText(), u"正文"_s);
    EXPECT_TRUE(Item(box, dlg::kIdMessageText).GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(Item(box, dlg::kIdInputEdit).GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(Item(box, dlg::kIdInputPrompt).GetStyle() & WS_VISIBLE);
  }
}

TEST_F(MessageDlgTest, OnlyOkOrYesConfirms) {
  struct Case {
    UINT kind;
    int clicked;
    INT_PTR expected;
  };
  const Case cases[] = {
      {dlg::kKindYesNo, IDOK, IDOK},
      {dlg::kKindYesNo, IDCANCEL, IDCANCEL},
      {dlg::kKindOkCancel, IDCANCEL, IDCANCEL},
      {dlg::kKindOk, IDOK, IDOK},
  };
  m_services->modal = [](CDialog& dialog) { return *dialog.DoModal(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Without a modal function the fake answers IDOK for a message box and never runs it, so the
    // clicks would go untested.
    m_services->modal = [&c](CDialog& dialog) { return RunWith(dialog, [&c](CDialog& d) { Click(d, c.clicked); }); };
    EXPECT_EQ(dlg::RunMessageBox(m_services, u"提示"_s, u"继续?"_s, c.kind, nullptr), c.expected);
  }
  ASSERT_EQ(m_services->boxes.size(), std::size(cases));
  EXPECT_EQ(m_services->boxes[0].kind, dlg::kKindYesNo);
  EXPECT_EQ(m_services->boxes[0].inputMode, 0);
}

TEST_F(MessageDlgTest, TheCaptionCloseButtonCancelsTheBox) {
  m_services->modal = [](CDialog& dialog) {
    return RunWith(dialog, [](CDialog& d) { static_cast<CBaseDlg&>(d).OnBnClickedButtonClose(); });
  };
  EXPECT_EQ(dlg::RunMessageBox(m_services, u"提示"_s, u"继续?"_s, dlg::kKindYesNo, nullptr), IDCANCEL);
}

TEST_F(MessageDlgTest, InputBoxTakesAtMostFiftyCharactersAndEnterIsOk) {
  bool shownAsInput = false;
  m_services->modal = [&shownAsInput](CDialog& dialog) {
    return RunWith(dialog, [&shownAsInput](CDialog& d) {
      CWnd* edit = d.GetDlgItem(dlg::kIdInputEdit);
      shownAsInput = edit && edit->IsWindowVisible() && d.GetDlgItem(dlg::kIdInputPrompt)->IsWindowVisible() &&
                     !d.GetDlgItem(dlg::kIdMessageText)->IsWindowVisible() &&
                     d.GetDlgItem(dlg::kIdInputPrompt)->GetWindowText() == u"请输入:"_s;
      // The typing goes to the Qt line edit inside the control, so the limit is met the way a user
      // meets it.
      auto* line = edit ? edit->Widget()->findChild<QLineEdit*>() : nullptr;
      // Ends the box when there is no line edit; otherwise the modal run would wait forever for
      // the Return key.
      if (!line) return d.EndDialog(IDCANCEL);
      QTest::keyClicks(line, QString(60, u'x'));
      QTest::keyClick(line, Qt::Key_Return);
    });
  };
  QString typed = u"unchanged"_s;
  EXPECT_EQ(dlg::RunInputBox(m_services, u"输入"_s, u"请输入:"_s, dlg::kKindOkCancel, &typed), IDOK);
  EXPECT_TRUE(shownAsInput);
  EXPECT_EQ(typed, QString(50, u'x'));
}

TEST_F(MessageDlgTest, CancelledInputBoxLeavesTheTextAlone) {
  m_services->modal = [](CDialog& dialog) { return RunWith(dialog, [](CDialog& d) { Click(d, IDCANCEL); }); };
  QString typed = u"unchanged"_s;
  EXPECT_EQ(dlg::RunInputBox(m_services, u"输入"_s, u"请输入:"_s, dlg::kKindOkCancel, &typed), IDCANCEL);
  EXPECT_EQ(typed, u"unchanged"_s);
}

TEST(PopupRectTest, SitsOnTheTaskBarTwentyPixelsFromItsRightEnd) {
  struct Case {
    CRect taskBar;
    CSize dialog;
    CRect expected;
  };
  // The dialog loses 40 pixels at its left, 20 at its right and 20 at its top: 320 × 150 on a bar
  // whose right end is 1024 and top 740 becomes (744, 610) to (1004, 740), which is 260 × 130.
  const Case cases[] = {
      {CRect(0, 740, 1024, 768), CSize(320, 150), CRect(1024 - 320 + 40, 740 - 150 + 20, 1004, 740)},
      {CRect(0, 600, 800, 600), CSize(200, 100), CRect(640, 520, 780, 600)},
      // A screen that does not start at 0 keeps the same offsets from its right end.
      {CRect(1280, 1000, 2560, 1024), CSize(320, 150), CRect(2560 - 320 + 40, 870, 2540, 1000)},
  };
  for (const Case& c : cases) EXPECT_EQ(dlg::PopupRect(c.taskBar, c.dialog), c.expected);
}

TEST_F(MessageDlgTest, PopupSitsAboveTheTaskBarAndDeletesItselfAfterThirtySeconds) {
  testing_support::ScopedManualClock timers;
  dlg::OpenPopupNotice(m_services, u"新消息"_s, u"有人回答了你的问题"_s, u"third"_s, 5);
  ASSERT_EQ(Popups().size(), 1u);
  CMessageDlg& popup = *Popups().front();
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_EQ(popup.GetExStyle() & ~WS_EX_TOPMOST, DWORD(0x00020000) | WS_EX_TOOLWINDOW);

  CRect window;
  popup.GetWindowRect(&window);
  const CRect taskBar = dlg::TaskBarRect();
  EXPECT_EQ(window.right, taskBar.right - 20);
  EXPECT_EQ(window.bottom, taskBar.top);
  EXPECT_EQ(window.Size(), CSize(320 - 60, 150 - 20));

  EXPECT_EQ(Item(popup, IDOK).GetWindowText(), u"查看"_s);
  EXPECT_FALSE(Item(popup, IDCANCEL).GetStyle() & WS_VISIBLE);
  EXPECT_EQ(ClientRectOf(Item(popup, dlg::kIdMessageText)).TopLeft(), CPoint(10, 50));
  // From its place left of the (hidden) Cancel button, 20 pixels up and right, but whole inside
  // the frame of the narrower box: the button was cut at its right border.
  const CRect left(320 - 151, 150 - 29, 320 - 81, 150 - 5);
  const CRect ok = ClientRectOf(Item(popup, IDOK));
  EXPECT_EQ(ok.Size(), left.Size());
  EXPECT_EQ(ok.top, left.top - 20);
  // The first place spans 169 to 239 in a box 260 wide. Moved right by 20 the button would end at
  // 259, inside the 8 pixels kept free at the border, so it moves by less.
  EXPECT_GT(ok.left, left.left);
  CRect client;
  popup.GetClientRect(&client);
  EXPECT_LE(ok.right, client.right - 8);

  // The handle is kept because the popup reference must not be used once the pop-up has deleted
  // itself.
  const HWND handle = popup.GetSafeHwnd();
  timers->advance(dlg::kPopupLifeMs - 1);
  EXPECT_TRUE(IsWindow(handle));
  timers->advance(1);
  EXPECT_FALSE(IsWindow(handle));
  // The window is gone at once but the object may follow later from the event loop, so the loop
  // runs until the list is empty.
  EXPECT_TRUE(testing_support::runUntil([] { return Popups().empty(); }));
  EXPECT_EQ(timers->runningCount(), 0u);
  EXPECT_EQ(m_services->questionsMarked, 0);
}

TEST_F(MessageDlgTest, ViewButtonHidesThePopupOpensQuestionsByKindAndRestartsItsTimer) {
  struct Case {
    LONG kind;
    int marked;
    std::vector<BYTE> centres;
  };
  // Kind 1 opens the question centre with 1, kind 2 with 0, and both mark the questions read; for
  // 0 and 3 the button just hides the pop-up.
  const Case cases[] = {{1, 1, {1}}, {2, 1, {0}}, {0, 0, {}}, {3, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testing_support::ScopedManualClock timers;
    auto services = std::make_shared<FakeDialogServices>();
    dlg::OpenPopupNotice(services, u"提问"_s, u"回答"_s, QString(), c.kind);
    ASSERT_EQ(Popups().size(), 1u);
    CMessageDlg& popup = *Popups().front();
    const HWND handle = popup.GetSafeHwnd();
    // Ten seconds are used up before the click. Without a restart the pop-up would end
    // kPopupLifeMs - 10000 after it; here it lives the full kPopupLifeMs from the click.
    timers->advance(10000);
    Click(popup, IDOK);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(services->questionsMarked, c.marked);
    EXPECT_EQ(services->questionCentres, c.centres);
    timers->advance(dlg::kPopupLifeMs - 1);
    EXPECT_TRUE(IsWindow(handle));
    timers->advance(1);
    EXPECT_FALSE(IsWindow(handle));
    // The next case expects to find exactly one pop-up, so this one has to be gone first.
    EXPECT_TRUE(testing_support::runUntil([] { return Popups().empty(); }));
  }
}

}  // namespace
