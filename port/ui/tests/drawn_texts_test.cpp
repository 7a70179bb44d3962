/*
 * Tests the record of texts that windows draw, which is kept for each widget and can be read back
 * with places. Grabbing a widget makes it paint at once, so a test turns recording on, grabs the
 * window and reads the texts. Recording is switched for the whole process and not for one window,
 * so the fixture turns it off after each test.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "port/ui/drawn_texts.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

namespace {

using port::ui::DrawnText;

// An owner-drawn window: a row of labels drawn with DrawText (one shifted by the origin, one
// measured only), a TextOut, and a text drawn into a memory buffer during the paint.
class LabelsWnd : public CWnd {
 public:
  // Changed between two paints to tell the second paint's texts from the first's.
  QString first = QStringLiteral("600036");
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    CDC* dc = reinterpret_cast<CDC*>(wParam);
    RECT measured{0, 0, 0, 0};
    dc->DrawText(QStringLiteral("measured only"), &measured, DT_CALCRECT | DT_SINGLELINE);
    dc->DrawText(first, RECT{5, 2, 60, 20}, DT_SINGLELINE);
    // The shifted origin applies to the next label alone; without the restore, the TextOut below
    // would move down by 30 too.
    const int saved = dc->SaveDC();
    dc->SetViewportOrg(0, 30);
    dc->DrawText(QStringLiteral("two\nlines"), RECT{5, 0, 200, 20}, DT_SINGLELINE);
    dc->RestoreDC(saved);
    dc->TextOut(70, 2, QStringLiteral("10.50"));
    // Declared before the memory DC so that it is destroyed after it: the DC still has the bitmap
    // selected when it goes.
    CBitmap bitmap;
    bitmap.CreateBitmap(40, 20);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&bitmap);
    memory.DrawText(QStringLiteral("buffered"), RECT{0, 0, 40, 20}, DT_SINGLELINE);
    return 0;
  }
};

// A window that draws one label, placed inside another.
class ChildWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) reinterpret_cast<CDC*>(wParam)->DrawText(QStringLiteral("child"), RECT{0, 0, 50, 20}, 0);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

std::vector<QString> textsOf(const std::vector<DrawnText>& drawn) {
  std::vector<QString> texts;
  for (const DrawnText& d : drawn) texts.push_back(d.text);
  return texts;
}

class DrawnTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the window's
    // widget without checking it.
    ASSERT_TRUE(m_window.CreateEx(0, QStringLiteral("Labels"), QStringLiteral("labels"), WS_POPUP | WS_VISIBLE,
                                  RECT{10, 10, 310, 110}, nullptr, 0));
  }
  // Also runs after a failed assertion, so the next test starts with recording off, as the first
  // one requires.
  void TearDown() override { port::ui::RecordDrawnTexts(false); }

  LabelsWnd m_window;
};

TEST_F(DrawnTextsTest, NothingIsKeptUntilRecordingStarts) {
  (void)m_window.Widget()->grab();
  EXPECT_TRUE(port::ui::DrawnTexts(m_window.Widget()).empty());
  // A null widget is allowed and has no texts.
  EXPECT_TRUE(port::ui::DrawnTexts(nullptr).empty());
}

TEST_F(DrawnTextsTest, APaintKeepsItsTextsInOrderWithTheirPlaces) {
  port::ui::RecordDrawnTexts(true);
  (void)m_window.Widget()->grab();
  const std::vector<DrawnText> drawn = port::ui::DrawnTexts(m_window.Widget());
  // The measurement draws nothing; the text of the memory buffer was drawn during the paint.
  EXPECT_EQ(textsOf(drawn), (std::vector<QString>{QStringLiteral("600036"), QStringLiteral("two lines"),
                                                  QStringLiteral("10.50"), QStringLiteral("buffered")}));
  // Stops the test here if the count is wrong, since the lines below index the list.
  ASSERT_EQ(drawn.size(), 4u);
  // The place is the rectangle given to DrawText, not the extent of the letters: RECT{5, 2, 60,
  // 20} is 60 - 5 = 55 wide and 20 - 2 = 18 high.
  EXPECT_EQ(drawn[0].rect, QRect(5, 2, 55, 18));
  // The rectangle's top of 0 plus the origin's 30 gives 30; the size stays 195 × 20.
  EXPECT_EQ(drawn[1].rect, QRect(5, 30, 195, 20)) << "the origin moves the place";
  // TextOut is given a point and no rectangle, so the size depends on the font and is checked
  // merely for being there.
  EXPECT_EQ(drawn[2].rect.topLeft(), QPoint(70, 2));
  EXPECT_GT(drawn[2].rect.width(), 0);
}

TEST_F(DrawnTextsTest, TheNextPaintReplacesTheTextsAndStoppingForgetsThem) {
  port::ui::RecordDrawnTexts(true);
  (void)m_window.Widget()->grab();
  m_window.first = QStringLiteral("600000");
  (void)m_window.Widget()->grab();
  const std::vector<DrawnText> drawn = port::ui::DrawnTexts(m_window.Widget());
  ASSERT_EQ(drawn.size(), 4u) << "the texts of two paints pile up";
  EXPECT_EQ(drawn[0].text, QStringLiteral("600000"));

  port::ui::RecordDrawnTexts(false);
  // The texts of the last paint are dropped at the switch itself, before any new paint.
  EXPECT_TRUE(port::ui::DrawnTexts(m_window.Widget()).empty());
  (void)m_window.Widget()->grab();
  // A paint with recording off must not bring them back.
  EXPECT_TRUE(port::ui::DrawnTexts(m_window.Widget()).empty());
}

TEST_F(DrawnTextsTest, AWindowInsideKeepsItsOwnTexts) {
  ChildWnd child;
  ASSERT_TRUE(
      child.Create(QStringLiteral("Child"), QString(), WS_CHILD | WS_VISIBLE, RECT{200, 50, 260, 80}, &m_window, 7));
  port::ui::RecordDrawnTexts(true);
  (void)m_window.Widget()->grab();
  // Grabbing the outer window paints the child as well, yet "child" is filed under the child's
  // widget, and the outer window still has its four texts, not five.
  EXPECT_EQ(textsOf(port::ui::DrawnTexts(child.Widget())), (std::vector<QString>{QStringLiteral("child")}));
  EXPECT_EQ(port::ui::DrawnTexts(m_window.Widget()).size(), 4u);
}

}  // namespace
