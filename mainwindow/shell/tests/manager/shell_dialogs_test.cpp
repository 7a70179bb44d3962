// The program's dialogs of the manager: the shell's own boxes, remark dialog, lecture notice
// and group hall, and the question dialogs.
#include <gtest/gtest.h>

#include <QTimer>

#include "dialogs/message_dlg.h"
#include "dialogs/remark_dlg.h"
#include "lookkit/base_dlg.h"
#include "manager/shell_dialogs.h"
#include "open_dialogs.h"
#include "port/messages.h"
#include "questions/question_center_dlg.h"
#include "questions/stock_ask_dlg.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

namespace manager_test {

using namespace Qt::StringLiterals;
namespace {

// Checks the dialogs the manager gets from NewShellDialogs by opening them for real and finding
// them in the program's dialog list. Modal boxes block their caller, so their answers are queued
// beforehand as zero-delay timers. Those that close by themselves are followed with a manual clock
// and the event loop.
class ProgramDialogsTest : public ::testing::Test {
 protected:
  std::unique_ptr<homedeck::ShellDialogs> dialogs = homedeck::NewShellDialogs();
};

TEST_F(ProgramDialogsTest, TheQuestionDialogsAreMadeHereCreatedAndHidden) {
  const std::unique_ptr<CWnd> ask = dialogs->NewQuestionDialog(5);
  ASSERT_NE(dynamic_cast<CStockAskDlg*>(ask.get()), nullptr);
  // The window handle exists already, but showing the dialog is left to the caller.
  EXPECT_TRUE(ask->GetSafeHwnd() && !ask->IsWindowVisible());
  EXPECT_TRUE(ask->GetWindowText().endsWith(u"(5)"_s));

  const std::unique_ptr<homedeck::QuestionCentre> centre = dialogs->NewQuestionCentre(1, 6);
  ASSERT_NE(centre, nullptr);
  auto* window = dynamic_cast<CQuestionCenterDlg*>(centre->Window());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(window->CurrentTab(), 1);
}

TEST_F(ProgramDialogsTest, MessageBoxAndInputBoxRunTheSkinnedBox) {
  QString seen;
  // RunMessageBox returns only when the box closes. This timer is queued first and fires inside
  // the box's own event loop, where it reads the texts and presses OK.
  QTimer::singleShot(0, [&seen] {
    for (CMessageDlg* box : OpenDialogs<CMessageDlg>())
      if (box->IsModal()) {
        seen = box->Caption() + u"|"_s + box->Text();
        box->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
  });
  EXPECT_EQ(dialogs->RunMessageBox(u"提示"_s, u"继续?"_s, 2, nullptr), IDOK);
  EXPECT_EQ(seen, u"提示|继续?"_s);

  QTimer::singleShot(0, [] {
    for (CMessageDlg* box : OpenDialogs<CMessageDlg>())
      if (box->IsModal()) box->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  QString typed = u"untouched"_s;
  EXPECT_EQ(dialogs->RunInputBox(u"改名"_s, u"新名字"_s, 3, &typed), IDCANCEL);
  // Cancel must leave the caller's string alone, so the starting value is one that the box was
  // never given.
  EXPECT_EQ(typed, u"untouched"_s);
}

TEST_F(ProgramDialogsTest, PopupRemarkNoticeAndHallAreTheShellsOwn) {
  testing_support::ScopedManualClock timers;
  dialogs->PopupNotice(u"提问"_s, u"回答"_s, {}, 1);
  std::vector<CMessageDlg*> popups = OpenDialogs<CMessageDlg>();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(popups[0]->IsPopup());
  EXPECT_TRUE(popups[0]->IsWindowVisible());
  timers->advance(homedeck::dialogs::kPopupLifeMs);
  // Closed, and deleted once its last message is done.
  EXPECT_TRUE(testing_support::runUntil([] {
    // Walks the whole dialog list because OpenDialogs skips those without a window handle, and a
    // popup that is closed but not yet deleted would be missed.
    for (CBaseDlg* dialog : CBaseDlg::Dialogs())
      if (dynamic_cast<CMessageDlg*>(dialog)) return false;
    return true;
  }));

  // One remark dialog, switched to the contact asked for.
  dialogs->ShowRemark(20001);
  dialogs->ShowRemark(20002);
  const std::vector<CDlgReMark*> remarks = OpenDialogs<CDlgReMark>();
  // The second request reuses the open dialog: still one window, now holding 20002 instead of
  // 20001.
  ASSERT_EQ(remarks.size(), 1u);
  EXPECT_TRUE(remarks[0]->IsWindowVisible());
  EXPECT_EQ(remarks[0]->m_dwUin, 20002u);

  const std::unique_ptr<homedeck::LectureNotice> notice = dialogs->NewLectureNotice(nullptr);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Window(), nullptr);  // made by its modal run
  // Without its address (no settings service here) no hall is made.
  EXPECT_EQ(dialogs->NewGroupHall(nullptr), nullptr);
}

}  // namespace
}  // namespace manager_test
