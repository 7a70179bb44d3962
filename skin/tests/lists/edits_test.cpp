/*
 * Exercises the edit controls through real key and mouse events on their inner QLineEdit, then
 * reads the result back through the window-style calls. The fixture supplies a visible host
 * window, and each test creates its own edit as a child of it. Some tests share the application
 * clipboard and set its text first, so that a paste or a refused copy has a known outcome. The
 * closing test covers a small state machine that needs no window.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "lookkit/flat_edit.h"
#include "lookkit/texture.h"

namespace {

class EditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, RECT{10, 60, 200, 80}, &parent, 2));
    // Activates the host so that its child edits can take the keyboard focus.
    parent.Widget()->activateWindow();
  }
  // Declared before the child edit, so the host is destroyed after it. Edits local to a test are
  // gone earlier still.
  CWnd parent;
  CEdit other;
};

TEST_F(EditFixture, AllowedCharactersKeepTheControlKeys) {
  CFlatEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 1));
  edit.SetChecked("0123456789");
  // The letter is dropped because it is not among the characters given to SetChecked, leaving
  // "12".
  QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("1a2"));
  EXPECT_EQ(edit.GetWindowText(), u"12"_qs);
  // Backspace is not in the allowed set either, but it must still edit the text.
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(edit.GetWindowText(), u"1"_qs);
  QApplication::clipboard()->setText(QStringLiteral("34"));
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.GetWindowText(), u"134"_qs);
  // The text holds three characters, so a limit of 4 leaves room for the 5 only; 6 and 7 are
  // refused.
  edit.SetLimitText(4);
  QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("567"));
  EXPECT_EQ(edit.GetWindowText(), u"1345"_qs);
}

TEST_F(EditFixture, PromptClearsOnClickAndReturnsWhenLeftEmpty) {
  CFlatEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 1));
  edit.SetInputPromote(QStringLiteral("search"));
  // While the prompt is shown GetWindowText returns the prompt itself, so callers need
  // IsPromptShown to tell it from input.
  EXPECT_EQ(edit.GetWindowText(), u"search"_qs);
  QTest::mouseClick(edit.GetLineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(edit.GetWindowText(), QString());
  // The message is sent directly, so the test does not depend on the focus really moving to
  // another window.
  edit.SendMessage(WM_KILLFOCUS);
  EXPECT_EQ(edit.GetWindowText(), u"search"_qs);
  EXPECT_TRUE(edit.IsPromptShown());
  QTest::mouseClick(edit.GetLineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
  edit.SetWindowText(QStringLiteral("kept"));
  // With text in the field, losing the focus must not bring the prompt back.
  edit.SendMessage(WM_KILLFOCUS);
  EXPECT_EQ(edit.GetWindowText(), u"kept"_qs);
}

// The darkest pixel of the edit's text area: the ink of its text.
int darkestGrey(CFlatEdit& edit) {
  // RGB32 drops any alpha before the grey values are compared. The loops below skip a 2 pixel
  // border so that a dark frame is not taken for ink.
  const QImage picture = edit.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int darkest = 255;
  for (int y = 2; y < picture.height() - 2; ++y)
    for (int x = 2; x < picture.width() - 2; ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
  return darkest;
}

TEST_F(EditFixture, ThePromptIsGreyAndTypedTextIsNot) {
  CFlatEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 1));
  edit.SetInputPromote(QStringLiteral("请输入号码"));
  const int prompt = darkestGrey(edit);
  QTest::mouseClick(edit.GetLineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("10001"));
  const int typed = darkestGrey(edit);
  // The two limits leave a gap between 80 and 110, so small differences in font smoothing do not
  // blur the distinction.
  EXPECT_GT(prompt, 110);
  EXPECT_LT(typed, 80);
  // Left empty, the prompt comes back grey.
  edit.SetWindowText(QString());
  edit.SendMessage(WM_KILLFOCUS);
  EXPECT_GT(darkestGrey(edit), 110);
}

TEST_F(EditFixture, FrameAndReadOnlyColours) {
  CFlatEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, &parent, 1));
  const QImage normal = edit.Widget()->grab().toImage();
  // The edit is 100 x 20 and empty, so (50, 10) is plain background, away from the frame and any
  // text.
  EXPECT_EQ(normal.pixelColor(50, 10), QColor(255, 255, 255));
  edit.SetReadOnly(TRUE);
  const QImage readOnly = edit.Widget()->grab().toImage();
  EXPECT_EQ(readOnly.pixelColor(50, 10), QColor(236, 233, 216));
}

TEST_F(EditFixture, AutoEditWidths) {
  CAutoEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 1));
  // An empty text gives 90 x 20 whatever size the edit was created with, here 10 x 10. A text of
  // 40 wide letters must push it past 90.
  edit.InitEdit(QString(), POINT{5, 6});
  CRect r;
  edit.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 90);
  EXPECT_EQ(r.Height(), 20);
  edit.InitEdit(QString(40, u'W'), POINT{5, 6});
  edit.GetWindowRect(&r);
  EXPECT_GT(r.Width(), 90);
}

TEST_F(EditFixture, PasswordNeverLeavesTheField) {
  CPswEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 200, 30}, &parent, 1));
  QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("secret"));
  EXPECT_EQ(edit.GetLineEdit()->text(), u"secret"_qs);
  // The program can still read the password; only the displayed text is masked.
  EXPECT_EQ(edit.GetWindowText(), u"secret"_qs);
  EXPECT_NE(edit.GetLineEdit()->displayText(), u"secret"_qs);

  // A known marker: if a copy or cut got through, the clipboard would no longer hold it.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  // Selects the whole text, so that copy and cut have something to act on.
  edit.SetSel(0, -1);
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_C, Qt::ControlModifier);
  edit.Copy();
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_qs);
  EXPECT_EQ(edit.GetWindowText(), u"secret"_qs);

  // Pasting does nothing, by keyboard or message.
  edit.SetSel(-1, 0);
  // The clipboard still holds "before", so a paste that got through would change the password
  // text.
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_V, Qt::ControlModifier);
  edit.Paste();
  EXPECT_EQ(edit.GetWindowText(), u"secret"_qs);

  // Screen readers see the field through this interface. It must report a password field but give
  // no text as value or name.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit.GetLineEdit());
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->text(QAccessible::Value).isEmpty());
  EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
  EXPECT_TRUE(accessible->state().passwordEdit);
}

TEST_F(EditFixture, PasswordRefusesMenusAndSelectionKeys) {
  CPswEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 200, 30}, &parent, 1));
  QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("abc"));
  // In a plain line edit Shift+Left would select the "c".
  QTest::keyClick(edit.GetLineEdit(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_FALSE(edit.GetLineEdit()->hasSelectedText());
  MSG menu;
  menu.message = WM_CONTEXTMENU;
  // TRUE means the message was consumed and is not dispatched further, so no menu opens.
  EXPECT_TRUE(edit.PreTranslateMessage(&menu));
  menu.message = WM_RBUTTONDOWN;
  EXPECT_TRUE(edit.PreTranslateMessage(&menu));
}

TEST(StateMachine, TransitionsAndRefusals) {
  CFiniteStateMachine machine;
  machine.AddState(0);
  machine.AddState(5);
  machine.AddTransition(5, 1, 3);
  machine.AddTransition(5, 2, 3);  // the first stays
  // State 7 was never added; the call fails and leaves the current state at 0.
  EXPECT_EQ(machine.SetState(7), E_INVALIDARG);
  EXPECT_EQ(machine.GetState(), 0);
  ASSERT_EQ(machine.SetState(5), S_OK);
  int found = -1;
  // Starts at 9, a value no transition uses, so the check below proves that Fire wrote it.
  BYTE next = 9;
  EXPECT_EQ(machine.Fire(3, &found, &next), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(next, 1);
  // An input without a transition is not an error: the call succeeds, with found and next both set
  // to 0.
  EXPECT_EQ(machine.Fire(4, &found, &next), S_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(next, 0);
  // Fire only reports the next state. Moving there takes a separate SetState.
  EXPECT_EQ(machine.GetState(), 5);
  EXPECT_EQ(machine.Fire(3, nullptr, &next), E_FAIL);
}

}  // namespace
