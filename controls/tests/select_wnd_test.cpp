/*
 * Checks the search box: when its edit field asks the parent to search, and which input it passes
 * on to the result window. The two receivers are separate recording windows, so a message sent to
 * the wrong one is noticed. Messages go straight to the edit field without an event loop, so their
 * effects must be there when SendMessage returns. Tests clear the parent's records after their
 * setup steps to count only what follows.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "../src/select_edit.h"
#include "fixture.h"
#include "testing/ui/recording_window.h"
#include "widgetry/messages.h"
#include "widgetry/select_wnd.h"

using namespace widgetry_test;
using testing_ui::RecordingWindow;

namespace {

class SelectWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatformTexts();
    ASSERT_TRUE(box.Create(&parent, CRect(0, 0, 200, 24), 10098, WndType_Search));
    // Keys and wheel steps go to this window; search requests go to the parent given to Create.
    box.SetMsgWnd(results.m_hWnd);
  }
  std::vector<std::pair<WPARAM, LPARAM>> searches() const {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& m : parent.messages) out.push_back({m.wParam ? 1 : 0, m.lParam});
    return out;
  }
  CSelectEdit& edit() { return *box.Edit(); }

  RecordingWindow parent{{widgetry::kMsgSelectSearch}, {widgetry::kMsgSelectSearch}};
  RecordingWindow results{{widgetry::kMsgSearchKey, widgetry::kMsgSearchWheel}};
  CSelectWnd box;
};

TEST_F(SelectWndTest, TypingSearchesInTheModeOfThePrompt) {
  edit().SetWindowText(u"搜索群"_s);
  parent.messages.clear();
  // Taking the focus removes the prompt but keeps the mode that the prompt stood for.
  edit().SendMessage(WM_SETFOCUS);
  EXPECT_EQ(edit().GetMode(), CSelectEdit::Groups);
  EXPECT_TRUE(edit().GetWindowText().isEmpty());  // the prompt went; empty text: (0, 2)
  edit().SendMessage(WM_CHAR, u'a', 1);
  edit().SendMessage(WM_CHAR, u'b', 1);
  ASSERT_EQ(parent.messages.size(), 3u);
  // An empty text is reported with 2 even in group mode; the typed texts that follow carry 4.
  EXPECT_EQ(parent.messages[0].lParam, 2);
  EXPECT_EQ(parent.messages[1].text, u"a"_s);
  EXPECT_EQ(parent.messages[1].lParam, 4);
  EXPECT_EQ(parent.messages[2].text, u"ab"_s);
  EXPECT_EQ(parent.messages[2].lParam, 4);
  EXPECT_FALSE(box.FindChildById(CSelectWnd::kClearButtonId)->Widget()->isHidden());
}

TEST_F(SelectWndTest, APickedNameStartsNoSearchAndBackspaceEmptiesIt) {
  // The closing semicolon marks a picked name, which is why setting it asks for no search.
  edit().SetWindowText(u"老王;"_s);
  EXPECT_TRUE(parent.messages.empty());
  // One backspace removes the whole name, not just its last character, and the emptied field is
  // then reported to the parent.
  edit().SendMessage(WM_KEYDOWN, VK_BACK, 1);
  EXPECT_TRUE(edit().GetWindowText().isEmpty());
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].wParam, 0u);
  EXPECT_EQ(parent.messages[0].lParam, 2);
}

// A click selects a picked name whole, and only a picked name.
TEST_F(SelectWndTest, AClickSelectsAPickedNameWhole) {
  const struct {
    QString text;
    QString selected;
  } cases[] = {{u"老王;"_s, u"老王;"_s}, {u"老王"_s, QString()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    edit().SetWindowText(c.text);
    // Drops any selection left by setting the text, so what is selected afterwards comes from the
    // click.
    edit().SetSel(0, 0);
    edit().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    edit().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(edit().GetLineEdit()->selectedText(), c.selected);
  }
}

TEST_F(SelectWndTest, SemicolonTypesNothing) {
  edit().SetWindowText(u"ab"_s);
  parent.messages.clear();
  // 186 is the semicolon key on a US keyboard. Key and character are sent separately because a
  // message sent directly is not translated. A typed semicolon would make ordinary text look like
  // a picked name.
  edit().SendMessage(WM_KEYDOWN, 186, 1);
  edit().SendMessage(WM_CHAR, u';', 1);
  EXPECT_EQ(edit().GetWindowText(), u"ab"_s);
  EXPECT_TRUE(parent.messages.empty());
}

TEST_F(SelectWndTest, DiscussionPromptSetByCodeSearchesNothing) {
  edit().SetWindowText(u"搜索已添加的讨论组"_s);
  EXPECT_TRUE(parent.messages.empty());
  EXPECT_FALSE(box.FindChildById(CSelectWnd::kSearchButtonId)->Widget()->isHidden());
}

TEST_F(SelectWndTest, NavigationKeysAndWheelGoToTheResultWindow) {
  for (UINT key : {VK_DOWN, VK_UP, VK_RETURN}) edit().SendMessage(WM_KEYDOWN, key, 1);
  // The wheel delta is the signed high word: -120 travels as 0xFF88 and has to be read back
  // through SHORT.
  edit().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), 0);
  // The return button has the same effect as Enter, so it gives the fifth message.
  box.FindChildById(CSelectWnd::kReturnButtonId)->SendMessage(BM_CLICK);
  ASSERT_EQ(results.messages.size(), 5u);
  EXPECT_EQ(results.messages[0].wParam, WPARAM(VK_DOWN));
  EXPECT_EQ(results.messages[1].wParam, WPARAM(VK_UP));
  EXPECT_EQ(results.messages[2].wParam, WPARAM(VK_RETURN));
  EXPECT_EQ(results.messages[3].id, widgetry::kMsgSearchWheel);
  EXPECT_EQ(SHORT(WORD(results.messages[3].wParam)), -120);
  EXPECT_EQ(results.messages[4].wParam, WPARAM(VK_RETURN));
}

TEST_F(SelectWndTest, EnterForwardedBeforeTranslationIsNotForwardedAgain) {
  MSG msg;
  msg.hwnd = edit().m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  // TRUE marks the key as used, so the message loop does not dispatch it to the edit field, where
  // it would be forwarded a second time.
  EXPECT_TRUE(edit().PreTranslateMessage(&msg));
  EXPECT_EQ(results.messages.size(), 1u);
}

TEST_F(SelectWndTest, FocusLossTellsTheParentAndRestoresThePrompt) {
  edit().SendMessage(WM_SETFOCUS);
  parent.messages.clear();
  edit().SetWindowText(QString());
  // Emptying the text may itself notify the parent; clearing here makes the first record the one
  // from the focus loss.
  parent.messages.clear();
  edit().SendMessage(WM_KILLFOCUS);
  ASSERT_FALSE(parent.messages.empty());
  EXPECT_EQ(parent.messages[0].wParam, 0u);
  // The 0 sets leaving the field apart from an emptied text, which is sent with 2.
  EXPECT_EQ(parent.messages[0].lParam, 0);
  EXPECT_EQ(edit().GetWindowText(), u"搜索好友"_s);
}

TEST(SelectEditKeysTest, NothingIsSentWithoutANotifyWindow) {
  widgetry::SelectEditKeys keys;
  MSG msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  // With no window to send to, Enter is left for normal handling, whereas the wheel below still
  // counts as handled.
  EXPECT_FALSE(keys.PreTranslate(msg, nullptr));
  EXPECT_TRUE(keys.OnWheel(0));
}

}  // namespace
