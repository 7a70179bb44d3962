// Menus, message boxes, modal dialogs and the font, file and folder dialogs run event loops of
// their own, in which the window that opened them may go: it is freed only once its code after
// the loop has run, that code learns it went, and the caller gets "nothing chosen".
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include "port/ui/deferred_delete.h"
#include "port/ui/dialog.h"
#include "port/ui/dialog_service.h"
#include "port/ui/menu.h"
#include "port/ui/message_box.h"
#include "port/ui/nested_loop.h"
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
QWidget* openMenuOrModal() { return openMenu() ? openMenu() : openModal(); }

constexpr UINT kRunLoop = WM_USER + 1;

// A window whose handler of kRunLoop runs a nested loop and then goes on with itself, as the
// program's windows do after their menus, boxes and dialogs.
class LoopOwner : public CWnd {
 public:
  using Loop = std::function<port::ui::LoopEnd(LoopOwner&)>;
  LoopOwner(Loop loop, int& deletions) : m_loop(std::move(loop)), m_deletions(deletions) {
    EXPECT_TRUE(CreateEx(0, QStringLiteral("Owner"), QStringLiteral("owner"), WS_POPUP | WS_VISIBLE,
                         RECT{10, 10, 210, 110}, nullptr, 0));
  }
  ~LoopOwner() override { ++m_deletions; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kRunLoop) return CWnd::WindowProc(message, wParam, lParam);
    const port::ui::LoopEnd end = m_loop(*this);
    // Uses this object whatever the end: under the address sanitizer a freed owner fails here.
    m_ownerGone = end.OwnerGone();
    EXPECT_TRUE(m_ownerGone);
    EXPECT_EQ(m_deletions, 0);
    return 0;
  }

 private:
  bool m_ownerGone = false;
  Loop m_loop;
  int& m_deletions;
};

QString pathIn(const QString& name) { return QDir::temp().filePath(name); }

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
    EXPECT_EQ(*menu.TrackPopupMenu(flags, 20, 20, owner.get()), FALSE) << flags;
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
    EXPECT_EQ(*::MessageBox(handle, QStringLiteral("sure?"), {}, c.type), c.answered) << "the owner stays";
    boxes.whileOpen = [&] { owner.reset(); };
    const auto gone = ::MessageBox(handle, QStringLiteral("sure?"), {}, c.type);
    EXPECT_EQ(*gone, c.expected) << c.type;
    EXPECT_TRUE(gone.OwnerGone());
  }
}

TEST(NestedLoopTest, TheQtBoxGoesWithItsOwner) {
  testing_support::HangGuard guard("box");
  auto owner = newTopLevel();
  runWhenOpen(openModal, [&](QWidget*) { owner.reset(); });
  EXPECT_EQ(*::MessageBox(owner->GetSafeHwnd(), QStringLiteral("sure?"), {}, MB_YESNO), IDNO);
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
    const auto result = running->DoModal();
    EXPECT_EQ(*result, IDCANCEL) << c.what;
    EXPECT_TRUE(result.OwnerGone()) << c.what;
  }
}

// Every kind of nested loop, its owner handed to DeleteLater while it is open (as a session drops
// its window on a server event): the owner's code after the loop runs on a live object and learns
// it went, the loop answers nothing chosen, and the owner is freed once that code has run.
TEST(NestedLoopTest, AnOwnerThatGoesDuringItsLoopIsFreedAfterIt) {
  struct Case {
    const char* kind;
    LoopOwner::Loop loop;
  };
  const Case cases[] = {
      {"menu",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         CMenu menu;
         EXPECT_TRUE(menu.CreatePopupMenu());
         EXPECT_TRUE(menu.AppendMenu(MF_STRING, 7, QStringLiteral("seven")));
         const auto chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 20, 20, &owner);
         EXPECT_EQ(*chosen, FALSE);
         return chosen;
       }},
      {"message box",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         const auto answer = ::MessageBox(owner.GetSafeHwnd(), QStringLiteral("sure?"), {}, MB_YESNO);
         EXPECT_EQ(*answer, IDNO);
         return answer;
       }},
      {"message box of no window, from the owner's handler",
       [](LoopOwner&) -> port::ui::LoopEnd {
         const auto answer = ::MessageBox(nullptr, QStringLiteral("sure?"), {}, MB_OKCANCEL);
         EXPECT_EQ(*answer, IDCANCEL);
         return answer;
       }},
      {"modal dialog",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         CDialog dialog(0, &owner);
         const auto result = dialog.DoModal();
         EXPECT_EQ(*result, IDCANCEL);
         return result;
       }},
      {"font dialog",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         QTextCharFormat format;
         const auto chosen = port::ui::ChooseFont(owner.GetSafeHwnd(), format);
         EXPECT_FALSE(*chosen);
         return chosen;
       }},
      {"open dialog",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         const auto chosen = port::ui::OpenFiles(owner.GetSafeHwnd(), QStringLiteral("All|*.*||"), true);
         EXPECT_TRUE(chosen->isEmpty());
         return chosen;
       }},
      {"save dialog",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         const auto chosen = port::ui::SaveFile(owner.GetSafeHwnd(), pathIn(QStringLiteral("x.avi")), {});
         EXPECT_TRUE(chosen->isEmpty());
         return chosen;
       }},
      {"folder dialog",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         const auto chosen = port::ui::ChooseFolder(owner.GetSafeHwnd(), QStringLiteral("where?"));
         EXPECT_TRUE(chosen->isEmpty());
         return chosen;
       }},
      {"a service's own box, run for the owner",
       [](LoopOwner& owner) -> port::ui::LoopEnd {
         return port::ui::RunNested(&owner, [] {
           QMessageBox box;
           return box.exec();
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testing_support::HangGuard guard(c.kind);
    int deletions = 0;
    port::ui::DeferredPtr<LoopOwner> owned(new LoopOwner(c.loop, deletions));
    LoopOwner* owner = owned.get();
    runWhenOpen(openMenuOrModal, [&](QWidget*) {
      owned.reset();
      // What the owner's going did not close (a menu, a box of no window) the user closes.
      if (QWidget* still = openMenuOrModal()) still->close();
    });
    owner->SendMessage(kRunLoop);
    EXPECT_EQ(deletions, 1);
  }
}

// A window whose kRunLoop handler runs `action` and then goes on with itself.
class Acting : public CWnd {
 public:
  ~Acting() override { ++*deletions; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kRunLoop) return CWnd::WindowProc(message, wParam, lParam);
    action();
    // Uses this object after the action: under the address sanitizer a freed window fails here.
    m_windowGone = m_hWnd == nullptr;
    EXPECT_TRUE(m_windowGone);
    EXPECT_EQ(*deletions, 0);
    return 0;
  }
  std::function<void()> action;
  int* deletions = nullptr;

 private:
  bool m_windowGone = false;
};

struct ActingWithChild : Acting {
  Acting child;
};

// A window handed to DeleteLater from its own handler, or from a handler of a window inside it,
// is destroyed at once and freed once that handler has returned.
TEST(NestedLoopTest, DeleteLaterWaitsForTheHandlersRunningInTheWindow) {
  for (const bool fromChild : {false, true}) {
    SCOPED_TRACE(fromChild ? "the child's handler" : "the window's own handler");
    int deletions = 0;
    port::ui::DeferredPtr<ActingWithChild> owned(new ActingWithChild);
    ActingWithChild* window = owned.get();
    for (Acting* w : {static_cast<Acting*>(window), &window->child}) {
      w->deletions = &deletions;
      w->action = [&owned] { owned.reset(); };
    }
    ASSERT_TRUE(window->CreateEx(0, {}, {}, WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
    ASSERT_TRUE(window->child.Create({}, {}, WS_CHILD, RECT{0, 0, 10, 10}, window, 5));
    (fromChild ? static_cast<CWnd&>(window->child) : *window).SendMessage(kRunLoop);
    EXPECT_EQ(deletions, 2);
  }
  int deletions = 0;
  port::ui::DeferredPtr<Acting> idle(new Acting);
  idle->deletions = &deletions;
  idle.reset();
  EXPECT_EQ(deletions, 1) << "with nothing of it running, at once";
}

}  // namespace
