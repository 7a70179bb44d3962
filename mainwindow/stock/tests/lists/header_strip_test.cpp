// The column header's sort clicks and column menu, and the status strip's texts.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "lists/self_stk_header.h"
#include "lists/self_stk_yellow_tip.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;

namespace {

TEST(HeaderTest, ClicksCycleTheSortAndTheNameColumnRestoresTheCustomOrder) {
  CSelfStkHeader header({});
  header.LoadColInfo();  // no registry: the catalogue
  int resorts = 0;
  header.resortPages = [&] { ++resorts; };
  const int expected[] = {1, 2, 0, 1};
  for (const int state : expected) {
    header.ClickColumn(2);
    EXPECT_EQ(header.GetSortState(), state);
    EXPECT_EQ(header.Columns().GetSortColumn(), 2);
  }
  header.ClickColumn(3);
  EXPECT_EQ(header.GetSortState(), 1);
  EXPECT_EQ(header.Columns().GetSortColumn(), 3);
  header.ClickColumn(0);
  EXPECT_EQ(header.GetSortState(), 0);
  EXPECT_EQ(header.Columns().GetSortColumn(), 0);
  EXPECT_EQ(resorts, 6);
}

TEST(HeaderTest, TheColumnMenuKeepsAtLeastThreeColumns) {
  CSelfStkHeader header({});
  header.LoadColInfo();
  EXPECT_FALSE(header.ToggleColumn(0));  // the name and price columns cannot be toggled
  EXPECT_FALSE(header.ToggleColumn(1));
  EXPECT_TRUE(header.ToggleColumn(5));
  EXPECT_TRUE(header.ToggleColumn(4));
  EXPECT_TRUE(header.ToggleColumn(3));
  EXPECT_EQ(header.Columns().GetColumnCount(), 3);
  EXPECT_FALSE(header.ToggleColumn(2));  // would leave two
  EXPECT_EQ(header.Columns().GetColumnCount(), 3);
  EXPECT_TRUE(header.ToggleColumn(4));
  EXPECT_EQ(header.Columns().GetColumn(3).strTxt, u"量  比"_s);
}

// Shown (as the sheet never shows it), the header draws the sort arrow on its sort column and
// the index strip in the colour of each index's change.
TEST(HeaderTest, PaintsTheSortArrowAndTheIndexStrip) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 500, 80);
  host.ShowWindow(SW_SHOW);
  CSelfStkHeader header({});
  ASSERT_TRUE(
      header.Create({}, u"CSelfStkHeader"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 80), &host, kIdSelfStkHeader));
  header.LoadColInfo();
  header.formatIndexQuote = [](DWORD market, const QString&, const QString& name) {
    const bool rose = market == 0x1100;
    return CSelfStkHeader::IndexQuote{name, u"3012.55"_s, rose ? u"+1.20%"_s : u"-0.80%"_s, rose ? 120 : -80};
  };
  header.ClickColumn(2);
  const QImage image = header.widget()->grab().toImage();
  // The down arrow: its widest row is the top one, at (146 + 62, 18).
  EXPECT_EQ(image.pixelColor(146 + 62 + 3, 18), QColor(100, 22, 22));
  const auto has = [&](const QRect& box, auto test) {
    for (int x = box.left(); x <= box.right(); ++x)
      for (int y = box.top(); y <= box.bottom(); ++y)
        if (test(image.pixelColor(x, y))) return true;
    return false;
  };
  const auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; };
  const auto greenish = [](const QColor& c) { return c.green() > 120 && c.red() < 120 && c.blue() < 120; };
  EXPECT_TRUE(has(QRect(146, 34, 73, 22), reddish));  // Shanghai rose
  EXPECT_FALSE(has(QRect(146, 34, 73, 22), greenish));
  EXPECT_TRUE(has(QRect(146, 57, 73, 20), greenish));  // Shenzhen fell
}

TEST(HeaderTest, MouseSortsDragsAndHidesColumns) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 500, 80);
  host.ShowWindow(SW_SHOW);
  CSelfStkHeader header({});
  ASSERT_TRUE(header.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 80), &host, kIdSelfStkHeader));
  header.LoadColInfo();
  const auto press = [&](int x1, int x2) {
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, 10));
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x2, 10));
  };
  press(150, 151);  // a move under 3 pixels is a click
  EXPECT_EQ(header.Columns().GetSortColumn(), 2);
  EXPECT_EQ(header.GetSortState(), 1);

  press(150, 20);  // 涨幅 onto 简称: the name column does not move
  EXPECT_EQ(header.Columns().GetColumn(2).strTxt, u"涨  幅"_s);
  press(150, 292 + 60);  // past the middle of 量比
  EXPECT_EQ(header.Columns().GetColumn(4).strTxt, u"涨  幅"_s);
  EXPECT_EQ(header.Columns().GetColumn(2).strTxt, u"换  手"_s);

  testing_ui::ScriptedMenus menus;
  menus.choice = 6;  // 均价
  header.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(menus.lastIds(), (std::vector<UINT>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(menus.find(1)->state & MF_DISABLED);
  EXPECT_TRUE(menus.find(3)->state & MF_CHECKED);
  EXPECT_EQ(header.Columns().GetColumnCount(), 5);
}

// The column under the pointer is highlighted; its tip shows on entering and after each hover
// notification, and goes with the pointer.
TEST(HeaderTest, ThePointerHighlightsAColumnAndShowsItsTip) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 500, 80);
  host.ShowWindow(SW_SHOW);
  CSelfStkHeader header({});
  ASSERT_TRUE(header.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 80), &host, kIdSelfStkHeader));
  header.LoadColInfo();
  const auto picture = [&] { return header.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const auto columnPart = [&](const QImage& image, int column) {
    return image.copy(header.Columns().GetColumnRect(column).left, 0, 73, 32);
  };
  const auto move = [&](int x, WPARAM keys = 0) { header.SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(x, 10)); };
  const QString tip = header.Columns().GetColumn(2).strTip;
  const QImage plain = picture();

  move(150);  // 涨幅
  EXPECT_EQ(header.HotColumn(), 2);
  EXPECT_EQ(header.widget()->toolTip(), tip);
  const QImage hot = picture();
  EXPECT_NE(columnPart(hot, 2), columnPart(plain, 2)) << "the hot column is not highlighted";
  EXPECT_EQ(columnPart(hot, 3), columnPart(plain, 3));

  move(250);  // 换手: highlighted, but the tip waits for the hover notification
  EXPECT_EQ(header.HotColumn(), 3);
  EXPECT_EQ(header.widget()->toolTip(), tip);
  header.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(250, 10));
  move(251);
  EXPECT_EQ(header.widget()->toolTip(), header.Columns().GetColumn(3).strTip);

  move(20, MK_LBUTTON);  // a move with a button held is no hover
  EXPECT_EQ(header.HotColumn(), 3);

  header.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(header.HotColumn(), -1);
  EXPECT_TRUE(header.widget()->toolTip().isEmpty());
  EXPECT_EQ(picture(), plain);
}

// In a header too narrow for its columns, a column cut off shows no tip and no highlight, and
// the overflow button lights up under the pointer instead of a column.
TEST(HeaderTest, ACutColumnShowsNoTipAndTheOverflowButtonLightsUp) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 250, 80);
  host.ShowWindow(SW_SHOW);
  CSelfStkHeader header({});
  ASSERT_TRUE(header.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 80), &host, kIdSelfStkHeader));
  header.LoadColInfo();
  ASSERT_TRUE(header.Columns().HasOverflow());
  const QImage plain = header.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

  header.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(225, 20));  // 换手, cut at 250
  EXPECT_TRUE(header.widget()->toolTip().isEmpty());
  EXPECT_EQ(header.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), plain);

  header.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(235, 8));  // the overflow button at (230, 3)
  EXPECT_TRUE(header.OverflowHot());
  EXPECT_EQ(header.HotColumn(), -1);
  const QImage lit = header.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_NE(lit.copy(230, 3, 14, 14), plain.copy(230, 3, 14, 14)) << "the overflow button is not lit";

  header.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(header.OverflowHot());
}

TEST(StatusStripTest, Texts) {
  struct Case {
    int state, counter;
    std::optional<QString> time;
    int seconds;
    QString text;
  };
  const Case cases[] = {
      {1, 0, u"09:35"_s, 0, u"数据拉取失败，最后数据09:35 "_s},
      {1, 0, std::nullopt, 0, u"数据拉取失败! "_s},
      {2, 0, std::nullopt, 0, u"正在连接..    "_s},
      {2, 1, std::nullopt, 0, u"正在连接...   "_s},
      {2, 3, std::nullopt, 0, u"正在连接..... "_s},
      {2, 4, std::nullopt, 0, u"正在连接..    "_s},
      {3, 0, std::nullopt, 0, u"股票在线"_s},
      {4, 0, std::nullopt, 12, u"12秒后自动登录..."_s},
      {4, 0, std::nullopt, 0, u"开始连接……"_s},
      {4, 0, std::nullopt, -3, u"开始连接……"_s},
  };
  for (const Case& c : cases) {
    const QString text = CSelfStkYellowTip::StatusText(c.state, c.counter, c.time, c.seconds);
    EXPECT_EQ(text, c.text) << c.state << "/" << c.counter;
    if (c.state == 2) {
      EXPECT_EQ(text.size(), 10);
    }
  }
}

}  // namespace
