// The member search box: what it tells its parent as the user types, leaves and clears it,
// the keys it hands to the result list, and its looks.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "search/search_messages.h"
#include "search/search_wnd.h"
#include "testing/ui/recording_window.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"

using namespace Qt::StringLiterals;
using namespace lecture;
using testing_ui::RecordingWindow;

namespace {

struct Report {
  QString text;
  LPARAM kind;
  bool operator==(const Report&) const = default;
};

class SearchBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.Create(&panel, CRect(0, 0, 180, 46)));
    // Keys and wheel turns go to this window, while search reports go to the parent panel; the two
    // recorders keep them apart.
    box.Edit().SetNotifyWnd(list.m_hWnd);
    edit().SetWindowText(CSearchWnd::kPlaceholder);
    // Comes last, so that whatever creating the box and setting the placeholder sent does not
    // count in a test.
    panel.messages.clear();
  }
  CSearchEdit& edit() { return box.Edit(); }
  // setText replaces the whole text in one change and sends no key messages, so each call with a
  // new text is one step of typing.
  void Type(const QString& text) { edit().GetLineEdit()->setText(text); }
  std::vector<Report> Reports() const {
    std::vector<Report> reports;
    for (const auto& m : panel.messages) reports.push_back({m.wParam ? m.text : u"<none>"_s, m.lParam});
    return reports;
  }
  bool TypingButtonsShown() {
    // Shown by the box itself; the hidden panel keeps the whole box out of sight.
    const bool clear = !box.ClearButton().Widget()->isHidden();
    EXPECT_EQ(clear, !box.EnterButton().Widget()->isHidden());
    return clear;
  }

  // Both recorders are declared before the box and so outlive it, which lets the box still reach
  // its parent and its list while it is being destroyed.
  RecordingWindow panel{{kMsgMemberSearch}, {kMsgMemberSearch}};
  RecordingWindow list{{widgetry::kMsgSearchKey, widgetry::kMsgSearchWheel}};
  CSearchWnd box;
};

TEST_F(SearchBoxTest, TypingSearchesAndThePlaceholderDoesNot) {
  edit().SendMessage(WM_SETFOCUS);
  EXPECT_EQ(edit().GetWindowText(), u""_s) << "the placeholder goes on entering";
  Type(u"张"_s);
  Type(u"张三"_s);
  EXPECT_TRUE(TypingButtonsShown());
  Type(CSearchWnd::kPlaceholder);
  EXPECT_FALSE(TypingButtonsShown());
  // Four changes of the text give three reports: taking the placeholder off on focus counts as
  // emptied, the two names are searched, and typing the placeholder's own words reports nothing.
  EXPECT_EQ(Reports(),
            (std::vector<Report>{{u"<none>"_s, kSearchEmptied}, {u"张"_s, kSearchText}, {u"张三"_s, kSearchText}}));
}

TEST_F(SearchBoxTest, LeavingEmptyBringsThePlaceholderBack) {
  edit().SendMessage(WM_SETFOCUS);
  Type(u"李"_s);
  Type(u""_s);
  EXPECT_FALSE(TypingButtonsShown());
  panel.messages.clear();
  // Only the loss of focus is reported; putting the placeholder back adds no second message and
  // shows no buttons.
  edit().SendMessage(WM_KILLFOCUS);
  EXPECT_EQ(Reports(), (std::vector<Report>{{u"<none>"_s, kSearchFocusLost}}));
  EXPECT_EQ(edit().GetWindowText(), CSearchWnd::kPlaceholder);
  EXPECT_FALSE(TypingButtonsShown());
}

TEST_F(SearchBoxTest, ClearButtonEmptiesTheEditAndHidesTheButtons) {
  Type(u"王"_s);
  EXPECT_TRUE(TypingButtonsShown());
  panel.messages.clear();
  box.ClearButton().SendMessage(BM_CLICK);
  // The edit is left blank after clearing; the placeholder comes back only when the focus leaves.
  EXPECT_EQ(edit().GetWindowText(), u""_s);
  EXPECT_FALSE(TypingButtonsShown());
  EXPECT_EQ(Reports(), (std::vector<Report>{{u"<none>"_s, kSearchEmptied}}));
}

TEST_F(SearchBoxTest, NavigationGoesToTheResultList) {
  Type(u"赵"_s);
  for (UINT key : {VK_DOWN, VK_UP, VK_RETURN}) edit().SendMessage(WM_KEYDOWN, key, 1);
  // The wheel distance sits in the high word of wParam. The list receives it as an unsigned word,
  // so -120 arrives as 65416 and the receiver has to turn it back into a signed value.
  edit().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), 0);
  box.EnterButton().SendMessage(BM_CLICK);
  // Built by hand because PreTranslateMessage sees a message before it is dispatched. Together
  // with the plain key press and the Enter button this is the third way to the same VK_RETURN,
  // hence three of them in the expected list.
  MSG enter{};
  enter.hwnd = edit().m_hWnd;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(edit().PreTranslateMessage(&enter)) << "taken before a dialog above could";
  std::vector<std::pair<UINT, WPARAM>> heard;
  for (const auto& m : list.messages) heard.push_back({m.id, m.wParam});
  const UINT key = widgetry::kMsgSearchKey;
  EXPECT_EQ(heard, (std::vector<std::pair<UINT, WPARAM>>{{key, VK_DOWN},
                                                         {key, VK_UP},
                                                         {key, VK_RETURN},
                                                         {widgetry::kMsgSearchWheel, WPARAM(WORD(SHORT(-120)))},
                                                         {key, VK_RETURN},
                                                         {key, VK_RETURN}}));
  EXPECT_EQ(edit().GetWindowText(), u"赵"_s);
}

TEST_F(SearchBoxTest, APickedNameIsErasedWhole) {
  // The closing ';' marks a name taken from the list, so a single Backspace removes all of it and
  // not just the last character.
  Type(u"赵六;"_s);
  edit().SendMessage(WM_KEYDOWN, VK_BACK, 1);
  EXPECT_EQ(edit().GetWindowText(), u""_s);
  Type(u"ab"_s);
  // A real key press brings both a WM_KEYDOWN and a WM_CHAR, so both are sent, and neither may add
  // to the text.
  edit().SendMessage(WM_KEYDOWN, 186, 1);
  edit().SendMessage(WM_CHAR, u';', 1);
  EXPECT_EQ(edit().GetWindowText(), u"ab"_s) << "the ';' key types nothing";
}

TEST_F(SearchBoxTest, SearchAskedOfTheBoxAndTheMagnifierReachTheParent) {
  const QString text = u"钱"_s;
  // The message carries a bare pointer to the UTF-16 text. SendMessage returns only after handling
  // it, so the named local lives long enough. The box takes the text over as if typed and reports
  // it to the panel.
  box.SendMessage(kMsgMemberSearch, reinterpret_cast<WPARAM>(text.utf16()), 0);
  EXPECT_TRUE(TypingButtonsShown());
  box.MagnifierButton().SendMessage(BM_CLICK);
  EXPECT_EQ(Reports(), (std::vector<Report>{{u"钱"_s, kSearchText}, {u"<none>"_s, kSearchMagnifier}}));
}

TEST_F(SearchBoxTest, LayoutAndEditColours) {
  CRect editRect, clearRect, enterRect;
  edit().GetWindowRect(&editRect);
  box.ClearButton().GetWindowRect(&clearRect);
  box.EnterButton().GetWindowRect(&enterRect);
  for (CRect* r : {&editRect, &clearRect, &enterRect}) box.ScreenToClient(r);
  // Right and bottom edges are exclusive: the edit ends at 125 and the clear button starts at 126,
  // that one ends at 147 and the Enter button starts at 148. Each gap is one pixel, and 5 remain
  // up to the box's width of 180.
  EXPECT_EQ(editRect, CRect(6, 10, 6 + 119, 10 + 23));
  EXPECT_EQ(clearRect, CRect(126, 8, 147, 32));
  EXPECT_EQ(enterRect, CRect(148, 8, 175, 32));

  panel.ShowWindow(SW_SHOW);
  const QImage pixels = edit().Widget()->grab().toImage();
  EXPECT_EQ(pixels.pixelColor(1, 1), QColor(0x64, 0x68, 0x7A)) << "the box's edit brush";
  EXPECT_EQ(edit().GetLineEdit()->palette().color(QPalette::Text), QColor(0x78, 0x77, 0x77));
}

TEST(MemberSearch, TheRightPanelsBoxStartsHiddenWithItsList) {
  RecordingWindow panel{{kMsgMemberSearch}, {kMsgMemberSearch}};
  CSearchWnd box;
  CSearchList list;
  ASSERT_TRUE(CreateMemberSearch(&panel, CRect(0, 0, 180, 46), box, list));
  EXPECT_EQ(box.GetDlgCtrlID(), int(kSearchBoxId));
  EXPECT_EQ(box.GetWindowText(), u"SelectEdit"_s);
  EXPECT_FALSE(box.IsWindowVisible());
  EXPECT_EQ(box.Edit().GetWindowText(), CSearchWnd::kPlaceholder);
  ASSERT_TRUE(list.GetSafeHwnd());
  EXPECT_EQ(box.Edit().NotifyWnd(), list.m_hWnd);
  EXPECT_TRUE(list.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(list.IsWindowVisible());
  // Other kinds of report are allowed while the box is being set up; only a text search would be
  // wrong.
  for (const auto& m : panel.messages) EXPECT_NE(m.lParam, kSearchText) << "the placeholder searches nothing";
}

}  // namespace
