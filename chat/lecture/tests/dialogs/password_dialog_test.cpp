// The room password prompt: only the exact password closes it with IDOK; a wrong one is
// answered with a box and the prompt stays.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include "dialogs/input_psw_dlg.h"
#include "dialogs/room_dialog_ids.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the modal password prompt once per table row and checks its result, its masking and the
// boxes it raised. DoModal blocks, so typing and clicking are queued on a zero timer that fires
// inside the dialog's own event loop. The checks after DoModal read the flag that callback stored
// and the boxes recorded in the shared test state, which is cleared before each row.
void Press(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }

TEST(PasswordDialog, ClosesWithOkOnlyOnTheExactPassword) {
  struct Case {
    const char* what;
    QString password;
    std::vector<QString> attempts;  // each typed and confirmed in turn
    bool cancelAtEnd;
    INT_PTR result;
    // Counts the refused attempts: "1" and "12345" against "123456" give 2, and the final right
    // one adds none.
    size_t wrongBoxes;
  } const cases[] = {
      {"exact", u"Abc1"_s, {u"Abc1"_s}, false, IDOK, 0},
      {"another case is refused, then cancelled", u"Abc1"_s, {u"abc1"_s}, true, IDCANCEL, 1},
      {"trailing blank must be typed", u"pw "_s, {u"pw"_s, u"pw "_s}, false, IDOK, 1},
      {"empty matches an empty password", u""_s, {u""_s}, false, IDOK, 0},
      {"retries until right", u"123456"_s, {u"1"_s, u"12345"_s, u"123456"_s}, false, IDOK, 2},
  };
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_ui::State().homedeck->boxes.clear();
    CDlgInPutPsw dialog;
    dialog.SetPassword(c.password);
    bool masked = false;
    // Has to be queued before DoModal, which returns only once the dialog is closed; a row whose
    // attempts are all refused therefore needs cancelAtEnd.
    QTimer::singleShot(0, [&] {
      masked = dialog.PasswordEdit().GetLineEdit()->echoMode() == QLineEdit::Password;
      for (const QString& attempt : c.attempts) {
        if (!dialog.IsWindowVisible()) break;
        dialog.PasswordEdit().GetLineEdit()->setText(attempt);
        Press(dialog, IDOK);
      }
      if (c.cancelAtEnd) {
        EXPECT_EQ(dialog.PasswordEdit().GetWindowText(), c.attempts.back()) << "the typed text stays";
        Press(dialog, IDCANCEL);
      }
    });
    EXPECT_EQ(*dialog.DoModal(), c.result);
    EXPECT_TRUE(masked);
    const auto& boxes = testing_ui::State().homedeck->boxes;
    ASSERT_EQ(boxes.size(), c.wrongBoxes);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.caption, u"提示"_s);
      EXPECT_EQ(box.text, u"密码错误，请重试"_s);
      EXPECT_EQ(box.kind, 1u);
      EXPECT_EQ(box.parent, nullptr);
    }
  }
}

}  // namespace
