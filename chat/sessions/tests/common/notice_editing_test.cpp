// Editing the lecture room's notice in place: what reaches the panel's parent when the
// editor is left.
#include <gtest/gtest.h>

#include <optional>

#include "lecture/right_msg_info_dlg.h"
#include "port/ui/winuser.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace {

// Each row opens a new panel, switches it to editing, optionally changes the text and takes the
// focus away. In the last row the cleared editor turns into one space, which equals the stored
// text, so nothing is sent.
TEST(NoticeEditing, LeavingTheEditorHandsAChangedTextToTheParent) {
  struct Case {
    const char* what;
    QString stored;
    std::optional<QString> typed;  // none: left unchanged
    std::vector<QString> sent;
  } const cases[] = {
      {"no change sends nothing", u"Class at nine"_s, std::nullopt, {}},
      {"a new text is sent", u"Class at nine"_s, u"Class at ten"_s, {u"Class at ten"_s}},
      {"a cleared editor sends one space", u"Class at nine"_s, u""_s, {u" "_s}},
      {"cleared when it was one space already", u" "_s, u""_s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the panel, so the panel is destroyed first and its parent outlives it.
    testing_ui::RecordingWindow parent({talkpane::kNoticeChangedMessage}, {talkpane::kNoticeChangedMessage});
    CChannelRightMsgInfoDlg panel;
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(panel.Create(&parent, RECT{0, 0, 200, 80}, 1));
    panel.SetNoticeText(c.stored);

    panel.SendMessage(WM_COMMAND, talkpane::kNoticeEditCommand);
    EXPECT_FALSE(panel.Display().IsWindowVisible());
    EXPECT_TRUE(panel.Editor().IsWindowVisible());
    EXPECT_EQ(panel.Editor().GetWindowText(), c.stored);
    // An unset value skips this step, while an empty string really clears the editor; the first
    // and third rows differ in just that.
    if (c.typed) panel.Editor().SetWindowText(*c.typed);

    panel.Editor().SendMessage(WM_KILLFOCUS);
    EXPECT_TRUE(panel.Display().IsWindowVisible());
    EXPECT_FALSE(panel.Editor().IsWindowVisible());
    std::vector<QString> sent;
    for (const auto& message : parent.messages) {
      EXPECT_EQ(message.lParam, 0);
      sent.push_back(message.text);
    }
    // Comparing the whole list also catches a message sent twice.
    EXPECT_EQ(sent, c.sent);
  }
}

}  // namespace
