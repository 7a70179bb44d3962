// Moving the focus to the next tab stop of a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "sundrix/app_util.h"
#include "testing/event_loop.h"
#include "testing/ui/recording_window.h"

namespace {

// The focus has to jump over the disabled field between the two enabled ones, which are linked in
// the order of their creation.
TEST(FocusNextTabItem, MovesFromTheFocusedControlToTheNextTabStop) {
  testing_ui::RecordingWindow dialog({});
  QWidget* root = dialog.Widget();
  auto* first = new QLineEdit(root);
  auto* skipped = new QLineEdit(root);
  skipped->setEnabled(false);
  auto* second = new QLineEdit(root);
  root->show();
  root->activateWindow();
  // Qt gives a widget the keyboard focus only in an active window, so activation is awaited first.
  ASSERT_TRUE(testing_support::runUntil([&] { return root->isActiveWindow(); }));
  first->setFocus();
  ASSERT_TRUE(testing_support::runUntil([&] { return first->hasFocus(); }));

  AppUtil::FocusNextTabItem(dialog.GetSafeHwnd());
  EXPECT_TRUE(testing_support::runUntil([&] { return second->hasFocus(); }));

  // With the focus on the dialog itself nothing moves.
  root->setFocusPolicy(Qt::StrongFocus);
  root->setFocus();
  ASSERT_TRUE(testing_support::runUntil([&] { return root->hasFocus(); }));
  AppUtil::FocusNextTabItem(dialog.GetSafeHwnd());
  // A move that must not happen cannot be awaited, so the loop runs for a short while to let a
  // wrong one show itself.
  testing_support::runFor(20);
  EXPECT_TRUE(root->hasFocus());
}

}  // namespace
