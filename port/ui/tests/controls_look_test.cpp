// How the layer's own controls look and sit: statics on their parent's colours, check boxes
// and radio buttons with their marks and hover and press looks, combo lists below the field,
// tooltips over inactive windows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolTip>

#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/ui/tooltip.h"
#include "testing/event_loop.h"

namespace {

QRgb pixelOf(CWnd& window, int x, int y) {
  return window.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
}

// A top-level window painted in one colour that may answer its controls' colour requests.
class ColouredParent : public CWnd {
 public:
  explicit ColouredParent(COLORREF background) : m_background(background) {
    CreateEx(0, QStringLiteral("Parent"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 120}, nullptr, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) {
      CRect client;
      GetClientRect(&client);
      reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, m_background);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  const CBrush* OnCtlColor(CDC* dc, CWnd*, UINT kind) override {
    asked.push_back(kind);
    if (!brush) return nullptr;
    dc->SetTextColor(textColour);
    return &*brush;
  }
  std::optional<CBrush> brush;
  COLORREF textColour = 0;
  std::vector<UINT> asked;

 private:
  COLORREF m_background;
};

TEST(StaticLook, LiesOnItsParentsBackgroundUnlessTheParentGivesABrush) {
  const COLORREF blue = RGB(58, 126, 214);
  ColouredParent parent(blue);
  CStatic label;
  ASSERT_TRUE(label.Create(QStringLiteral("帐号："), WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, &parent));
  // Right of the text, inside the label: the parent's colour, no box of the label's own.
  EXPECT_EQ(pixelOf(parent, 100, 25), qRgb(58, 126, 214));
  EXPECT_EQ(parent.asked, std::vector<UINT>{CTLCOLOR_STATIC});

  parent.brush.emplace(RGB(255, 255, 255));
  parent.textColour = RGB(200, 0, 0);
  label.Invalidate();
  const QImage shown = parent.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(100, 25), qRgb(255, 255, 255));
  bool redText = false;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 60; ++x) redText |= qRed(shown.pixel(x, y)) > 150 && qGreen(shown.pixel(x, y)) < 100;
  EXPECT_TRUE(redText);
}

// The pixels of a check box's 13 × 13 box, whose top-left corner is at (0, 3).
QImage boxOf(CButton& button) {
  return button.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 3, 13, 13);
}

int darkPixels(const QImage& image) {
  int count = 0;
  for (int y = 2; y < image.height() - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x) count += qGray(image.pixel(x, y)) < 100;
  return count;
}

TEST(CheckBoxLook, ATickForCheckedADotForRadioAndLooksForHoverAndPress) {
  ColouredParent parent(RGB(255, 255, 255));
  CButton check;
  CButton radio;
  ASSERT_TRUE(check.Create(QStringLiteral("记住密码"), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 10, 110, 29},
                           &parent, 1));
  ASSERT_TRUE(radio.Create(QStringLiteral("在线"), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{10, 40, 110, 59},
                           &parent, 2));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.Widget()));

  const QImage unchecked = boxOf(check);
  EXPECT_EQ(darkPixels(unchecked), 0);
  QTest::mouseClick(check.Widget(), Qt::LeftButton, {}, QPoint(5, 9));
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  QTest::mouseMove(parent.Widget(), QPoint(200, 100));  // away, so the look is the normal one
  const QImage checked = boxOf(check);
  // A tick: dark pixels in the box, but neither its centre column filled nor its corners.
  EXPECT_GT(darkPixels(checked), 6);
  EXPECT_LT(darkPixels(checked), 40);
  EXPECT_GT(qGray(checked.pixel(3, 3)), 200);
  EXPECT_GT(qGray(checked.pixel(9, 10)), 200);

  QTest::mouseClick(radio.Widget(), Qt::LeftButton, {}, QPoint(5, 9));
  QTest::mouseMove(parent.Widget(), QPoint(200, 100));
  const QImage dot = boxOf(radio);
  EXPECT_LT(qGray(dot.pixel(6, 6)), 100);  // the dot in the middle
  EXPECT_GT(qGray(dot.pixel(3, 3)), 200);  // inside the circle around it

  // Hover changes the frame; pressing changes the fill.
  const QRgb normalFrame = checked.pixel(0, 6);
  QTest::mouseMove(check.Widget(), QPoint(5, 9));
  EXPECT_TRUE(check.IsHot());
  EXPECT_NE(boxOf(check).pixel(0, 6), normalFrame);
  const QRgb hotFill = boxOf(check).pixel(2, 10);
  QTest::mousePress(check.Widget(), Qt::LeftButton, {}, QPoint(5, 9));
  EXPECT_NE(boxOf(check).pixel(2, 10), hotFill);
  QTest::mouseRelease(check.Widget(), Qt::LeftButton, {}, QPoint(5, 9));
}

// A radio button's ideal size holds its mark and its whole text: every pixel of the text drawn in a
// wider button lies inside it.
TEST(CheckBoxLook, TheIdealSizeHoldsTheMarkAndTheWholeText) {
  ColouredParent parent(RGB(255, 255, 255));
  CButton radio;
  ASSERT_TRUE(radio.Create(QStringLiteral("最小化到任务栏，不退出程序"), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON,
                           RECT{0, 10, 230, 29}, &parent, 1));
  const QImage drawn = radio.Widget()->grab().toImage();
  int rightmost = -1;
  for (int x = 0; x < drawn.width(); ++x)
    for (int y = 0; y < drawn.height(); ++y)
      if (qGray(drawn.pixel(x, y)) < 128) rightmost = x;
  ASSERT_GT(rightmost, 17) << "no text drawn";
  const CSize ideal = radio.GetIdealSize();
  EXPECT_GT(ideal.cx, rightmost);
  EXPECT_LT(ideal.cx, rightmost + 6);
  EXPECT_GE(ideal.cy, 13);
}

TEST(ComboLook, TheListOpensBelowTheField) {
  ColouredParent parent(RGB(255, 255, 255));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 160, 32}, &parent, 1));
  for (const char16_t* item : {u"在线", u"忙碌", u"离开", u"隐身"}) combo.AddString(QString::fromUtf16(item));
  combo.SetCurSel(2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.Widget()));
  combo.ShowDropDown(TRUE);
  QWidget* list = combo.GetComboBox()->view()->window();
  ASSERT_TRUE(testing_support::runUntil([&] { return list->isVisible(); }));
  CRect field;
  combo.GetWindowRect(&field);
  EXPECT_GE(list->geometry().top(), field.bottom - 1);
  combo.ShowDropDown(FALSE);
}

TEST(ToolTipLook, TipsShowOverAWindowThatIsNotActive) {
  ColouredParent active(RGB(255, 255, 255));
  ColouredParent other(RGB(240, 240, 240));
  other.Widget()->move(300, 0);
  CWnd tool;
  ASSERT_TRUE(tool.Create(QStringLiteral("Tool"), {}, WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, &other, 1));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&other, TTS_ALWAYSTIP));
  tip.AddTool(&tool, QStringLiteral("发送文件"));
  active.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(active.Widget()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.Widget()));
  QTest::mouseMove(tool.Widget(), QPoint(10, 10));
  QTest::mouseMove(tool.Widget(), QPoint(12, 12));
  EXPECT_TRUE(testing_support::runUntil([] { return QToolTip::isVisible(); }));
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("发送文件")));
  QToolTip::hideText();
}

}  // namespace
