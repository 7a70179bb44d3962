// Menus, message boxes and modal dialogs run event loops of their own, in which the window that
// opened them may be destroyed: the caller then gets "nothing chosen" and nothing reaches the
// window that went.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "port/ui/dialog.h"
#include "port/ui/menu.h"
#include "port/ui/message_box.h"
#include "port/ui/wnd.h"
#include "testing/hang_guard.h"
#include "testing/recorded_message_boxes.h"

namespace {

std::unique_ptr<CWnd> newTopLevel() {
  auto window = std::make_unique<CWnd>();
  EXPECT_TRUE(window->CreateEx(0, QStringLiteral("Owner"), QStringLiteral("owner"), WS_POPUP | WS_VISIBLE,
                               RECT{10, 10, 210, 110}, nullptr, 0));
  return window;
}

// Runs `step` from inside the nested loop about to start, once `shown` finds what it shows.
void runWhenOpen(const std::function<QWidget*()>& shown, const std::function<void(QWidget*)>& step) {
  QTimer::singleShot(0, qApp, [shown, step] {
    if (QWidget* open = shown())
      step(open);
    else
      runWhenOpen(shown, step);
  });
}

QWidget* openMenu() { return QApplication::activePopupWidget(); }
QWidget* openModal() { return QApplication::activeModalWidget(); }

TEST(NestedLoopTest, AMenuWhoseOwnerGoesChoosesNothing) {
  for (const UINT flags : {UINT(TPM_LEFTBUTTON), UINT(TPM_RETURNCMD)}) {
    testing_support::HangGuard guard("menu");
    auto owner = newTopLevel();
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 7, QStringLiteral("seven")));
    runWhenOpen(openMenu, [&](QWidget* open) {
      owner.reset();
      QTest::keyClick(open, Qt::Key_Z);  // typed characters are offered to the owner
      QTest::keyClick(open, Qt::Key_Down);
      QTest::keyClick(open, Qt::Key_Return);
    });
    EXPECT_EQ(menu.TrackPopupMenu(flags, 20, 20, owner.get()), FALSE) << flags;
    EXPECT_EQ(owner, nullptr);
  }
}

TEST(NestedLoopTest, ABoxWhoseOwnerGoesAnswersAsClosed) {
  struct Case {
    UINT type;
    int answered;
    int expected;
  };
  for (const Case& c : {Case{MB_YESNO, IDYES, IDNO}, Case{MB_OKCANCEL, IDOK, IDCANCEL},
                        Case{MB_YESNOCANCEL, IDYES, IDCANCEL}, Case{MB_OK, IDOK, IDOK}}) {
    testing_support::RecordedMessageBoxes boxes;
    boxes.answer = c.answered;
    auto owner = newTopLevel();
    const HWND handle = owner->GetSafeHwnd();
    EXPECT_EQ(::MessageBox(handle, QStringLiteral("sure?"), {}, c.type), c.answered) << "the owner stays";
    boxes.whileOpen = [&] { owner.reset(); };
    EXPECT_EQ(::MessageBox(handle, QStringLiteral("sure?"), {}, c.type), c.expected) << c.type;
  }
}

TEST(NestedLoopTest, TheQtBoxGoesWithItsOwner) {
  testing_support::HangGuard guard("box");
  auto owner = newTopLevel();
  runWhenOpen(openModal, [&](QWidget*) { owner.reset(); });
  EXPECT_EQ(::MessageBox(owner->GetSafeHwnd(), QStringLiteral("sure?"), {}, MB_YESNO), IDNO);
}

TEST(NestedLoopTest, AModalRunWhoseDialogOrOwnerGoesAnswersCancel) {
  struct Case {
    const char* what;
    bool answeredFirst;  // the dialog ended with OK just before
    bool dialogGoes;     // else its owner window goes
  };
  for (const Case& c : {Case{"owner goes", false, false}, Case{"owner goes after OK", true, false},
                        Case{"dialog deleted", false, true}}) {
    testing_support::HangGuard guard(c.what);
    auto owner = newTopLevel();
    auto dialog = std::make_unique<CDialog>(0, owner.get());
    CDialog* running = dialog.get();
    runWhenOpen(openModal, [&](QWidget*) {
      if (c.answeredFirst) dialog->EndDialog(IDOK);
      if (c.dialogGoes)
        dialog.reset();
      else
        owner.reset();
    });
    EXPECT_EQ(running->DoModal(), IDCANCEL) << c.what;
  }
}

}  // namespace
