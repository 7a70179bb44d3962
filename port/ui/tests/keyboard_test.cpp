// Keyboard and focus in dialogs: the first tab stop takes the focus, Tab walks the tab stops,
// Enter and Escape press the dialog's buttons, modal boxes give the focus back, Qt's own
// pop-ups keep their keys and speak Chinese, and mouse input passes PreTranslateMessage.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "port/ui/button.h"
#include "port/ui/desktop.h"
#include "port/ui/dialog.h"
#include "port/ui/edit.h"
#include "port/ui/message_box.h"
#include "port/ui/static.h"
#include "testing/event_loop.h"

namespace {

constexpr int kIdLabel = 10, kIdName = 11, kIdRemember = 12, kIdNote = 13, kIdApply = 14;

// A dialog of a label, an edit, a check box, an edit without tab stop and two push buttons
// (Apply, OK), recording the commands it gets.
class FormDialog : public CDialog {
 public:
  explicit FormDialog(int focusOnInit = 0) : m_focusOnInit(focusOnInit) {}

  BOOL OnInitDialog() override {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    label.Create(QStringLiteral("名字："), child, RECT{10, 10, 60, 26}, this, kIdLabel);
    name.Create(child | WS_TABSTOP, RECT{70, 10, 200, 30}, this, kIdName);
    remember.Create(QStringLiteral("记住"), child | WS_TABSTOP | BS_AUTOCHECKBOX, RECT{10, 40, 100, 60}, this,
                    kIdRemember);
    note.Create(child, RECT{10, 70, 200, 90}, this, kIdNote);
    apply.Create(QStringLiteral("应用"), child | WS_TABSTOP, RECT{10, 100, 80, 124}, this, kIdApply);
    ok.Create(QStringLiteral("确定"), child | WS_TABSTOP, RECT{90, 100, 160, 124}, this, IDOK);
    if (!m_focusOnInit) return TRUE;
    FindChildById(m_focusOnInit)->SetFocus();
    return FALSE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(DWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnOK() override {}
  void OnCancel() override {}

  CStatic label;
  CEdit name;
  CButton remember;
  CEdit note;
  CButton apply;
  CButton ok;
  std::vector<int> commands;

 private:
  int m_focusOnInit;
};

// Shows the dialog active, as the window manager would.
void showActive(CDialog& dialog) {
  dialog.ShowWindow(SW_SHOW);
  dialog.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Widget()));
}

int focusedId() {
  CWnd* focus = CWnd::GetFocus();
  return focus ? focus->GetDlgCtrlID() : -1;
}

TEST(DialogKeys, TheFirstTabStopHasTheFocusAndTabWalksTheTabStopsBothWays) {
  FormDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  showActive(dialog);
  EXPECT_EQ(focusedId(), kIdName);

  const int forward[] = {kIdRemember, kIdApply, IDOK, kIdName};
  for (int expected : forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedId(), expected);
  }
  const int backward[] = {IDOK, kIdApply, kIdRemember, kIdName};
  for (int expected : backward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedId(), expected);
  }
  // Typed text lands in the focused edit.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
  EXPECT_EQ(dialog.name.GetWindowText(), QStringLiteral("abc"));
}

TEST(DialogKeys, ADialogThatSetsTheFocusItselfKeepsIt) {
  FormDialog dialog(kIdApply);
  ASSERT_TRUE(dialog.Create(0));
  showActive(dialog);
  EXPECT_EQ(focusedId(), kIdApply);
}

TEST(DialogKeys, EnterPressesTheFocusedOrDefaultButtonAndEscapeCancels) {
  FormDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  showActive(dialog);
  const struct {
    int focus;
    Qt::Key key;
    bool okEnabled;
    std::vector<int> commands;
  } cases[] = {
      {kIdName, Qt::Key_Return, true, {IDOK}},       // the default button
      {kIdApply, Qt::Key_Return, true, {kIdApply}},  // the focused push button
      {kIdRemember, Qt::Key_Enter, true, {IDOK}},    // a check box is no push button
      {kIdName, Qt::Key_Return, false, {}},          // a disabled default button is not pressed
      {kIdName, Qt::Key_Escape, true, {IDCANCEL}},
  };
  for (const auto& c : cases) {
    dialog.commands.clear();
    dialog.ok.EnableWindow(c.okEnabled);
    dialog.FindChildById(c.focus)->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(dialog.commands, c.commands) << "focus " << c.focus << " key " << c.key;
  }
}

// A box that moves the focus elsewhere while it is up, as a real box does.
class FocusTakingBoxes : public port::ui::MessageBoxService {
 public:
  explicit FocusTakingBoxes(CWnd* taker) : m_taker(taker) {}
  int Show(HWND, const QString&, const QString&, UINT) override {
    m_taker->SetFocus();
    return IDOK;
  }

 private:
  CWnd* m_taker;
};

TEST(DialogKeys, AModalBoxGivesTheFocusBack) {
  FormDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  showActive(dialog);
  dialog.remember.SetFocus();
  FocusTakingBoxes boxes(&dialog.ok);
  port::ui::MessageBoxService* previous = port::ui::SetMessageBoxService(&boxes);
  EXPECT_EQ(*dialog.MessageBox(QStringLiteral("保存了"), QStringLiteral("提示")), IDOK);
  port::ui::SetMessageBoxService(previous);
  EXPECT_EQ(focusedId(), kIdRemember);
}

TEST(DialogKeys, EscapeClosesAnEditsContextMenuWhichSpeaksChinese) {
  port::ui::SetUpDesktop();
  FormDialog dialog;
  ASSERT_TRUE(dialog.Create(0));
  showActive(dialog);
  QLineEdit* line = dialog.name.GetLineEdit();
  QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(line, &request);
  QMenu* menu = nullptr;
  ASSERT_TRUE(testing_support::runUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr;
  }));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("复制"))) << texts.join(u' ').toStdString();

  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(testing_support::runUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_TRUE(dialog.commands.empty());  // the key closed the menu, not the dialog
}

// A window that records and may swallow the mouse messages PreTranslateMessage sees.
class MouseFilter : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message < WM_MOUSEMOVE || msg->message > WM_MOUSEWHEEL) return FALSE;
    seen.push_back(*msg);
    return msg->message == WM_RBUTTONDOWN;
  }
  std::vector<MSG> seen;
};

class ClickedChild : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) reached.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> reached;
};

TEST(MouseInput, PassesPreTranslateMessageOfTheWindowsAncestorsFirst) {
  MouseFilter top;
  ASSERT_TRUE(top.CreateEx(0, QStringLiteral("Top"), {}, WS_POPUP | WS_VISIBLE, RECT{20, 20, 220, 120}, nullptr, 0));
  ClickedChild child;
  ASSERT_TRUE(child.Create(QStringLiteral("Child"), {}, WS_CHILD | WS_VISIBLE, RECT{50, 30, 150, 80}, &top, 3));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top.Widget()));

  QTest::mousePress(child.Widget(), Qt::LeftButton, {}, QPoint(7, 9));
  QTest::mouseRelease(child.Widget(), Qt::LeftButton, {}, QPoint(7, 9));
  QTest::mousePress(child.Widget(), Qt::RightButton, {}, QPoint(7, 9));
  QTest::mouseRelease(child.Widget(), Qt::RightButton, {}, QPoint(7, 9));

  std::vector<UINT> messages;
  for (const MSG& m : top.seen)
    if (m.message != WM_MOUSEMOVE) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
  const auto press =
      std::find_if(top.seen.begin(), top.seen.end(), [](const MSG& m) { return m.message == WM_LBUTTONDOWN; });
  ASSERT_NE(press, top.seen.end());
  EXPECT_EQ(press->hwnd, child.m_hWnd);
  EXPECT_EQ(GET_X_LPARAM(press->lParam), 7);  // the child's client coordinates
  EXPECT_EQ(GET_Y_LPARAM(press->lParam), 9);
  // The swallowed right press never reached the child.
  EXPECT_EQ(child.reached, std::vector<UINT>{WM_LBUTTONDOWN});
}

}  // namespace
