// The column header's sort clicks and column menu, and the status strip's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QImage>
#include <QWidget>

#include "lists/self_stk_header.h"
#include "lists/self_stk_yellow_tip.h"
#include "lookkit/drawing.h"
#include "port/ui/drawn_texts.h"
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

// A header shown in a 500 by 80 window, its columns loaded from the catalogue.
class ShownHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.MoveWindow(0, 0, 500, 80);
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(header.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 80), &host, kIdSelfStkHeader));
    header.LoadColInfo();
  }

  testing_ui::RecordingWindow host{{}};
  CSelfStkHeader header{{}};
};

// Shown (as the sheet never shows it), the header draws the sort arrow on its sort column and
// the index strip in the colour of each index's change.
TEST_F(ShownHeaderTest, PaintsTheSortArrowAndTheIndexStrip) {
  header.formatIndexQuote = [](DWORD market, const QString&, const QString& name) {
    const bool rose = market == 0x1100;
    return CSelfStkHeader::IndexQuote{name, u"3012.55"_s, rose ? u"+1.20%"_s : u"-0.80%"_s, rose ? 120 : -80};
  };
  header.ClickColumn(2);
  const QImage image = header.Widget()->grab().toImage();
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

// An index of 10000 or more shows whole: its price reaches left into the room its name leaves,
// and still ends where the other index's price ends.
TEST_F(ShownHeaderTest, AnIndexOfFiveDigitsShowsWhole) {
  port::ui::RecordDrawnTexts(true);
  header.formatIndexQuote = [](DWORD market, const QString&, const QString& name) {
    return CSelfStkHeader::IndexQuote{name, market == 0x1100 ? u"3012.55"_s : u"10305.12"_s, u"+1.20%"_s, 120};
  };
  (void)header.Widget()->grab();
  const std::vector<port::ui::DrawnText> drawn = port::ui::DrawnTexts(header.Widget());
  port::ui::RecordDrawnTexts(false);
  const auto find = [&](const QString& text) {
    return std::find_if(drawn.begin(), drawn.end(), [&](const port::ui::DrawnText& t) { return t.text == text; });
  };
  const auto shanghai = find(u"3012.55"_s);
  const auto shenzhen = find(u"10305.12"_s);
  ASSERT_NE(shanghai, drawn.end());
  ASSERT_NE(shenzhen, drawn.end()) << "cut";
  EXPECT_EQ(shenzhen->rect.right(), shanghai->rect.right());
}

// The column under the pointer is lit; its tip is shown when the pointer arrives and again
// after each hover, and cleared when the pointer leaves.
TEST_F(ShownHeaderTest, ThePointerLightsItsColumnAndShowsItsTip) {
  std::vector<QString> tips;
  header.showTip = [&](const QString& text) { tips.push_back(text); };
  const auto move = [&](int x) { header.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 10)); };
  const QImage plain = header.Widget()->grab().toImage();

  move(73 + 10);
  EXPECT_EQ(header.HotColumn(), 1);
  EXPECT_EQ(tips, std::vector<QString>{u"最新的成交价"_s});
  move(146 + 10);
  EXPECT_EQ(header.HotColumn(), 2);
  EXPECT_EQ(tips.size(), 1u);  // the tip waits for the hover
  header.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(146 + 10, 10));
  move(146 + 12);
  EXPECT_EQ(tips.back(), u"和昨天的收盘价相比，涨跌的比例"_s);

  // The lit column shows the hover picture at its own size from the column's top-left.
  const QImage lit = header.Widget()->grab().toImage();
  const QImage hover(lookkit::SkinPath(u"main\\stkheader_h.bmp"_s));
  ASSERT_FALSE(hover.isNull());
  const QPoint inside(hover.width() / 2, hover.height() / 2);
  EXPECT_EQ(lit.pixelColor(QPoint(146, 0) + inside), hover.pixelColor(inside));
  EXPECT_NE(plain.pixelColor(QPoint(146, 0) + inside), hover.pixelColor(inside));

  header.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(header.HotColumn(), -1);
  EXPECT_EQ(tips.back(), QString());
}

TEST_F(ShownHeaderTest, MouseSortsAndHidesColumns) {
  const auto press = [&](int x1, int x2) {
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, 10));
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x2, 10));
  };
  press(150, 151);
  EXPECT_EQ(header.Columns().GetSortColumn(), 2);
  EXPECT_EQ(header.GetSortState(), 1);
  press(150, 20);  // released over another column: neither a click nor a drag
  EXPECT_EQ(header.GetSortState(), 1);
  EXPECT_EQ(header.Columns().GetColumn(2).strTxt, u"涨  幅"_s);

  testing_ui::ScriptedMenus menus;
  menus.choice = 6;  // 均价
  header.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(menus.lastIds(), (std::vector<UINT>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(menus.find(1)->state & MF_DISABLED);
  EXPECT_TRUE(menus.find(3)->state & MF_CHECKED);
  EXPECT_EQ(header.Columns().GetColumnCount(), 5);
}

TEST(HeaderTest, AHeaderDestroyedWhileItsMenuIsOpenIsLeftAlone) {
  testing_ui::RecordingWindow host{{}};
  auto header = std::make_unique<CSelfStkHeader>(ServiceSource{});
  ASSERT_TRUE(header->Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 80), &host, kIdSelfStkHeader));
  header->LoadColInfo();
  testing_ui::ScriptedMenus menus;
  menus.choice = 6;
  menus.whileOpen = [&] { header.reset(); };
  header->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(header, nullptr);
}

// Columns 0 to 5 sit 73 pixels apart; the name (0) and price (1) columns do not move. A drag
// starts 3 pixels from the press, holds the capture until the button comes up, underlines the
// dragged column and frames the drop target in red while it lasts.
class HeaderDragTest : public ShownHeaderTest {
 protected:
  void Down(int x) { header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10)); }
  void Move(int x, int y = 10) { header.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Up(int x) { header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 10)); }
  QImage Shown() { return header.Widget()->grab().toImage(); }
  std::vector<QString> Captions() const {
    std::vector<QString> captions;
    for (int i = 0; i < header.Columns().GetColumnCount(); ++i)
      captions.push_back(header.Columns().GetColumn(i).strTxt);
    return captions;
  }
  static bool IsMark(const QColor& colour) { return colour == QColor(255, 0, 0); }
};

TEST_F(HeaderDragTest, AMoveUnderThreePixelsStaysAClick) {
  Down(150);
  Move(151, 11);  // 1 + 1 < 9
  Move(152);      // 4 < 9
  EXPECT_FALSE(header.Captured());
  EXPECT_FALSE(IsMark(Shown().pixelColor(150, 31)));
  Up(152);
  EXPECT_EQ(header.Columns().GetSortColumn(), 2);
  EXPECT_EQ(header.GetSortState(), 1);
}

TEST_F(HeaderDragTest, TheDragMarksItsSourceAndTargetAndDropsThere) {
  const std::vector<QString> before = Captions();
  Down(150);
  Move(153);  // 9: the drag starts, its press point moves here
  EXPECT_TRUE(header.Captured());
  QImage image = Shown();
  // The source's 2-pixel line along y = 31 from its left to one short of its right.
  for (const int x : {146, 180, 217}) EXPECT_TRUE(IsMark(image.pixelColor(x, 31))) << x;
  EXPECT_FALSE(IsMark(image.pixelColor(218, 31)));
  EXPECT_FALSE(IsMark(image.pixelColor(146, 0)));  // no target yet: no frame

  Move(292 + 30);  // left of 量比's middle (328): no target yet
  EXPECT_FALSE(IsMark(Shown().pixelColor(292, 0)));
  Move(292 + 40);  // past it: 量比 is the target
  image = Shown();
  for (const QPoint frame : {QPoint(292, 0), QPoint(364, 0), QPoint(292, 31), QPoint(364, 31), QPoint(292, 15),
                             QPoint(364, 15), QPoint(330, 0)})
    EXPECT_TRUE(IsMark(image.pixelColor(frame))) << frame.x() << "," << frame.y();
  for (const QPoint outside : {QPoint(293, 1), QPoint(330, 15), QPoint(291, 0), QPoint(365, 0), QPoint(330, 33)})
    EXPECT_FALSE(IsMark(image.pixelColor(outside))) << outside.x() << "," << outside.y();
  EXPECT_TRUE(IsMark(image.pixelColor(180, 31)));  // the source stays marked

  Up(292 + 40);
  EXPECT_FALSE(header.Captured());
  std::vector<QString> after = before;
  std::rotate(after.begin() + 2, after.begin() + 3, after.begin() + 5);
  EXPECT_EQ(Captions(), after);
  EXPECT_EQ(Captions()[4], u"涨  幅"_s);
  EXPECT_EQ(header.GetSortState(), 0);  // a drop does not sort
  image = Shown();
  EXPECT_FALSE(IsMark(image.pixelColor(292, 0)));
  EXPECT_FALSE(IsMark(image.pixelColor(180, 31)));
}

// With 换手 already the target, a release over a column that does not move (or over none) is
// refused: the columns keep their order and the capture is let go.
TEST_F(HeaderDragTest, ADropOnAnImmovableColumnOrNoColumnIsRefused) {
  const std::vector<QString> before = Captions();
  for (const int release : {100, 20, 480}) {
    Down(150);
    Move(219 + 50);
    ASSERT_TRUE(header.Captured());
    ASSERT_TRUE(IsMark(Shown().pixelColor(219, 0)));
    Move(release);  // over the price or name column the drag stands still; over none it loses its target
    EXPECT_EQ(IsMark(Shown().pixelColor(219, 0)), release < 146) << release;
    Up(release);
    EXPECT_FALSE(header.Captured()) << release;
    EXPECT_EQ(Captions(), before) << release;
    EXPECT_EQ(header.GetSortState(), 0) << release;
    EXPECT_FALSE(IsMark(Shown().pixelColor(219, 0))) << release;
  }
}

// The background picture's first and last columns stay as they are; its columns 5 to 14 fill
// the rest.
TEST(StatusStripTest, TheBackgroundKeepsItsEndsAndStretchesItsMiddle) {
  testing_ui::RecordingWindow host{{}};
  host.MoveWindow(0, 0, 300, 16);
  host.ShowWindow(SW_SHOW);
  CSelfStkYellowTip strip({});
  ASSERT_TRUE(strip.Create({}, {}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 16), &host, kIdSelfStkYellowTip));
  const QImage shown = strip.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = QImage(lookkit::ResourcePath(6248, u"bmp"_s)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  ASSERT_GE(picture.width(), 15);
  const int last = picture.width() - 1;
  const std::pair<int, int> columns[] = {{0, 0},   {4, 4},          {last - 5, last - 5}, {150, 9},
                                         {294, 5}, {295, last - 4}, {299, last}};
  for (const auto& [x, source] : columns)
    for (int y = 0; y < picture.height(); ++y) ASSERT_EQ(shown.pixel(x, y), picture.pixel(source, y)) << x << "," << y;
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
