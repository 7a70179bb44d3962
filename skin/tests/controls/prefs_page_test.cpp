#include <gtest/gtest.h>

#include "controls_support.h"
#include "lookkit/prefs_page.h"
#include "testing/event_loop.h"

using namespace controls_test;

namespace {

// A window standing for an edit control of the given class and style.
class FakeEdit : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHAR) chars.push_back(UINT(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> chars;
};

MSG key(UINT vk) {
  MSG msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  // The low word of a key message's lParam is the repeat count, here one press.
  msg.lParam = 1;
  return msg;
}

}  // namespace

TEST(PrefsPage, KeysColoursAndBackground) {
  RecordingParent frame;
  CSAPrefsSubDlg page(120, &frame);
  EXPECT_EQ(page.GetID(), 120u);
  ASSERT_TRUE(page.Create(page.GetID(), &frame));
  page.MoveWindow(0, 0, 100, 80);
  page.ShowWindow(SW_SHOWNA);
  EXPECT_EQ(pixel(page, 50, 40), rgb(CSAPrefsSubDlg::kBackground));
  EXPECT_EQ(page.GetFont(), &page.PageFont());

  MSG escape = key(VK_ESCAPE);
  // TRUE marks the message as handled, so Escape goes no further.
  EXPECT_TRUE(page.PreTranslateMessage(&escape));

  FakeEdit multiLine;
  // ES_WANTRETURN is the style that sets this edit apart from the single-line one below.
  ASSERT_TRUE(multiLine.Create(QStringLiteral("Edit"), {}, WS_CHILD | WS_VISIBLE | ES_WANTRETURN, RECT{0, 0, 50, 40},
                               &page, 5));
  FakeEdit single;
  ASSERT_TRUE(single.Create(QStringLiteral("Edit"), {}, WS_CHILD | WS_VISIBLE, RECT{0, 40, 50, 60}, &page, 6));
  MSG enter = key(VK_RETURN);
  frame.Widget()->activateWindow();
  multiLine.Widget()->setFocusPolicy(Qt::StrongFocus);
  single.Widget()->setFocusPolicy(Qt::StrongFocus);
  multiLine.SetFocus();
  // Focus can arrive only after events have run, and the page must see the right focused window,
  // so the test waits for it.
  ASSERT_TRUE(testing_support::runUntil([&] { return CWnd::GetFocus() == &multiLine; }));
  EXPECT_TRUE(page.PreTranslateMessage(&enter));
  // Enter reaches the edit as a WM_CHAR before the call returns.
  EXPECT_EQ(multiLine.chars, std::vector<UINT>{VK_RETURN});
  single.SetFocus();
  ASSERT_TRUE(testing_support::runUntil([&] { return CWnd::GetFocus() == &single; }));
  // Without ES_WANTRETURN the key is left unhandled and no character is made from it.
  EXPECT_FALSE(page.PreTranslateMessage(&enter));
  EXPECT_TRUE(single.chars.empty());

  QImage scratch(4, 4, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  CWnd label;
  ASSERT_TRUE(label.Create(QStringLiteral("Static"), {}, WS_CHILD, RECT{0, 0, 5, 5}, &page, 7));
  const CBrush* brush = page.OnCtlColor(&dc, &label, CTLCOLOR_STATIC);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, CSAPrefsSubDlg::kBackground);
  EXPECT_EQ(dc.GetTextColor(), RGB(9, 22, 47));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  // A read-only edit keeps its standard background.
  QImage other(4, 4, QImage::Format_ARGB32_Premultiplied);
  // A fresh context is needed, because the first one is already in transparent mode and would hide
  // whether this call changed it.
  CDC editDc(&other);
  EXPECT_EQ(page.OnCtlColor(&editDc, &single, CTLCOLOR_STATIC), nullptr);
  EXPECT_EQ(editDc.GetTextColor(), RGB(9, 22, 47));
  EXPECT_NE(editDc.GetBkMode(), TRANSPARENT);
  const CBrush* button = page.OnCtlColor(&dc, &label, CTLCOLOR_BTN);
  ASSERT_NE(button, nullptr);
  // Buttons get a real pointer to an empty brush, which differs from the nullptr returned for
  // edits.
  EXPECT_TRUE(button->IsNull());
  EXPECT_EQ(dc.GetTextColor(), RGB(50, 65, 115));
  EXPECT_EQ(page.OnCtlColor(&dc, &label, CTLCOLOR_EDIT), nullptr);
  EXPECT_TRUE(page.OnApply(nullptr));
  EXPECT_EQ(page.UpdateInfo(), 0);
}
