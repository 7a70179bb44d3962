/*
 * Drives real tab controls on a recording parent window and checks their layout, selection, hover
 * and drawing from outside. The fixture creates one control and replaces the parent's message hook
 * when a test wants notifications, so messages sent by a selection or a mouse event end up in the
 * fixture's lists. Drawing is checked by reading single pixels of solid-coloured bitmaps, where
 * the colour tells which state was painted. Recording has to be set up before the action whose
 * messages a test reads.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "controls_support.h"
#include "lookkit/tab_ctrl_x.h"
#include "testing/manual_clock.h"

using namespace controls_test;

namespace {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHover = RGB(0, 200, 0);
constexpr COLORREF kSelected = RGB(0, 0, 200);

class TabFixture : public ::testing::Test {
 protected:
  // A failed assertion here stops the test body from running. Each tab takes 70 pixels plus an
  // indent of 5, so tab i starts at x = 75 * i; the mouse and pixel positions in the tests rely on
  // that.
  void SetUp() override {
    ASSERT_TRUE(tabs.Create(&parent, CRect(10, 10, 300, 40), 77));
    tabs.SetButtonWidth(70);
    tabs.SetIndent(5);
  }
  // The tip goes to the middle tab alone, so a recorded tip text can only come from tab 102.
  void addThree(const SToolTipInfo* tip = nullptr) {
    tabs.AddItem(101, QStringLiteral("One"), -1, nullptr);
    tabs.AddItem(102, QStringLiteral("Two"), -1, tip);
    tabs.AddItem(103, QStringLiteral("Three"), -1, nullptr);
  }
  // The selection notifications: (tab id from WM_NOTIFY, id from WM_COMMAND).
  std::vector<std::pair<int, int>> selections() const { return recorded; }
  // The notify message stores the tab id and the command message completes the pair. A command
  // that came first would be recorded with the previous id, or 0, so the pairs also prove the
  // order.
  void SetUpRecording() {
    parent.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_NOTIFY) {
        const auto* record = reinterpret_cast<const NM_TAB_X*>(lParam);
        EXPECT_EQ(record->hdr.code, TCX_SELCHANGED);
        EXPECT_EQ(int(wParam), 77);
        pendingId = record->nID;
        pendingText = record->strText;
      } else if (message == WM_COMMAND) {
        recorded.emplace_back(pendingId, int(LOWORD(DWORD(wParam))));
      } else if (message == WM_TABX_TIP) {
        // The text arrives as a pointer inside wParam and is copied into a QString at once, so
        // nothing depends on the sender's buffer later.
        tips.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)));
      }
    };
  }

  // Declared before the tabs, so the parent is built first and destroyed after them.
  RecordingParent parent;
  CTabCtrlX tabs;
  Pictures pictures;
  std::vector<std::pair<int, int>> recorded;
  std::vector<QString> tips;
  int pendingId = 0;
  QString pendingText;
};

TEST_F(TabFixture, NewControlAndLayoutOfARow) {
  // A new control reports index 0 although it has no tabs; the id of -1 is what shows that nothing
  // is there.
  EXPECT_EQ(tabs.GetSelectedItem(), 0);
  EXPECT_EQ(tabs.GetSelectedItemID(), -1);
  addThree();
  CRect client;
  tabs.GetClientRect(&client);
  // Three tabs of 70 + 5 give 225: the indent after the last tab counts too. Deleting one below
  // leaves 150.
  EXPECT_EQ(client.Width(), 225);
  EXPECT_EQ(client.Height(), 29);
  EXPECT_EQ(tabs.GetItemRect(2), CRect(150, 0, 220, 29));
  // The window keeps its place in the parent.
  EXPECT_EQ(tabs.Widget()->pos(), QPoint(10, 10));

  EXPECT_EQ(tabs.GetItemIndex(103), 2);
  EXPECT_EQ(tabs.GetItemID(5), -1);
  EXPECT_TRUE(tabs.DeleteItem(102));
  EXPECT_FALSE(tabs.DeleteItem(102));
  tabs.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 150);

  // A column lays tabs out downward and fits its height.
  CTabCtrlX column;
  column.SetTabType(0);
  ASSERT_TRUE(column.Create(&parent, CRect(0, 50, 80, 300), 78));
  column.SetIndent(2);
  column.AddItem(1, QStringLiteral("a"), -1, nullptr);
  column.AddItem(2, QStringLiteral("b"), -1, nullptr);
  // In a column the indent is added to the height: the second tab starts at 29 + 2 = 31, and two
  // tabs make 62.
  EXPECT_EQ(column.GetItemRect(1), CRect(0, 31, 70, 60));
  column.GetClientRect(&client);
  EXPECT_EQ(client.Height(), 62);
}

TEST_F(TabFixture, SelectionNotifiesOnceInOrderAndNotWhileLocked) {
  SetUpRecording();
  addThree();
  EXPECT_TRUE(tabs.SelectItemByIndex(0));  // already selected: nothing sent
  EXPECT_TRUE(parent.sent.empty());
  EXPECT_FALSE(tabs.SelectItemByIndex(3));
  EXPECT_FALSE(tabs.SelectItemByID(999));

  EXPECT_TRUE(tabs.SelectItemByID(103));
  ASSERT_EQ(parent.messages(), (std::vector<UINT>{WM_NOTIFY, WM_COMMAND}));
  EXPECT_EQ(selections(), (std::vector<std::pair<int, int>>{{103, 103}}));
  EXPECT_EQ(pendingText, QStringLiteral("Three"));

  // A click on the selected tab notifies again.
  QTest::mouseClick(tabs.Widget(), Qt::LeftButton, {}, QPoint(160, 10));
  // x = 160 lies in the third tab (150 to 220). Unlike SelectItemByIndex on the current tab, a
  // click there does send the messages.
  EXPECT_EQ(selections().size(), 2u);

  tabs.LockUpdate();
  // Under the lock the selection still moves, but no pair is added, so the count stays at 2.
  EXPECT_TRUE(tabs.SelectItemByIndex(0));
  EXPECT_EQ(tabs.GetSelectedItem(), 0);
  EXPECT_EQ(selections().size(), 2u);
  tabs.UnlockUpdate(true);

  tabs.DeleteAllItem();
  // Emptying the control gives index -1, unlike the 0 of a new control.
  EXPECT_EQ(tabs.GetSelectedItem(), -1);
  EXPECT_EQ(tabs.GetSelectedItemID(), -1);
}

TEST_F(TabFixture, BitmapsFollowSelectionAndHover) {
  testing_support::ScopedManualClock timers;
  // The heights differ on purpose: the tab height becomes 30, that of the normal picture, which is
  // also the tallest.
  EXPECT_TRUE(tabs.SetBitmap(pictures.solid(QStringLiteral("n.bmp"), 70, 30, kNormal),
                             pictures.solid(QStringLiteral("h.bmp"), 70, 24, kHover),
                             pictures.solid(QStringLiteral("s.bmp"), 70, 24, kSelected), QString()));
  EXPECT_EQ(tabs.GetItemHeight(), 30);
  SetUpRecording();
  const SToolTipInfo tip{QStringLiteral("second tab"), 1, 2};
  addThree(&tip);
  EXPECT_EQ(pixel(tabs, 2, 2), rgb(kSelected));
  // x = 77 is in the second tab (75 to 145), while x = 147 below falls into its indent.
  EXPECT_EQ(pixel(tabs, 77, 2), rgb(kNormal));

  QTest::mouseMove(tabs.Widget(), QPoint(80, 5));
  EXPECT_EQ(tabs.GetHotItem(), 1);
  EXPECT_EQ(pixel(tabs, 77, 2), rgb(kHover));
  EXPECT_EQ(tips, std::vector<QString>{QStringLiteral("second tab")});
  // Between tabs: no tab is hot.
  QTest::mouseMove(tabs.Widget(), QPoint(147, 5));
  EXPECT_EQ(tabs.GetHotItem(), -1);
  EXPECT_EQ(pixel(tabs, 77, 2), rgb(kNormal));
}

TEST_F(TabFixture, MissingBitmapsLeaveTheDefaultHeightAndFail) {
  EXPECT_FALSE(tabs.SetBitmap(pictures.path(QStringLiteral("none.bmp")), QString(), QString(), QString()));
  // A failed load keeps the height at 25.
  EXPECT_EQ(tabs.GetItemHeight(), 25);
  EXPECT_FALSE(tabs.SetImageList(pictures.path(QStringLiteral("none.bmp")), 16, 16, 0));
  // Without bitmaps the background and the separator line are drawn.
  addThree();
  const QImage image = grab(tabs);
  EXPECT_EQ(image.pixel(5, 5), rgb(RGB(236, 239, 244)));
  EXPECT_EQ(image.pixel(5, image.height() - 1), rgb(RGB(179, 195, 220)));
}

TEST_F(TabFixture, HallTabsPickTheIconRowOfTheState) {
  CHallTabCtrl hall;
  ASSERT_TRUE(hall.Create(&parent, CRect(0, 100, 300, 140), 79));
  // Three rows of two 10 × 10 icons: normal red, hot green, selected blue.
  QImage strip(60, 10, QImage::Format_RGB32);
  // The six icons lie side by side, so icon k of a state row is found at row * 2 + k.
  const COLORREF colours[] = {kNormal, kNormal, kHover, kHover, kSelected, kSelected};
  for (int i = 0; i < 6; ++i)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) strip.setPixel(i * 10 + x, y, rgb(colours[i]));
  ASSERT_TRUE(hall.SetImageList(pictures.save(QStringLiteral("icons.bmp"), strip), 10, 10, 0));
  hall.AddItem(1, {}, 0, nullptr);
  hall.AddItem(2, {}, 1, nullptr);
  const QImage image = grab(hall);
  EXPECT_EQ(image.pixel(2, 2), rgb(RGB(21, 158, 210)));
  // Icon 0 in the third row is strip position 4, blue. The second tab shows icon 1 of the first
  // row, position 1, red; it starts at x = 70, as no indent was set here.
  EXPECT_EQ(image.pixel(35, 14), rgb(kSelected));     // tab 0 selected: row 3
  EXPECT_EQ(image.pixel(70 + 35, 14), rgb(kNormal));  // tab 1 normal: row 1
}

}  // namespace
