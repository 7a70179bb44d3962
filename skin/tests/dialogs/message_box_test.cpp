// The skinned message box: the kind's icon, Chinese buttons, no minimize button, and the
// answers of its buttons and keys.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "lookkit/message_box.h"
#include "port/ui/message_box.h"
#include "port/ui/wnd.h"

namespace {

constexpr int kIdMinimize = 3307;
constexpr int kIdClose = 3305;

// Shows a box through the layer's service; `act` runs while it is up, with the box's window.
int runBox(UINT type, const std::function<void(CWnd*)>& act) {
  lookkit::InstallSkinMessageBoxes();
  QTimer::singleShot(0, [act] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    act(port::ui::WindowOf(box));
  });
  const int answer = *MessageBox(nullptr, QStringLiteral("确定要删除这个帐号吗？"), QStringLiteral("删除帐号"), type);
  (void)port::ui::SetMessageBoxService(nullptr);
  return answer;
}

QStringList buttonTexts(CWnd* box) {
  QStringList texts;
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO, IDRETRY})
    if (CWnd* button = box->GetDlgItem(id)) texts << button->GetWindowText();
  return texts;
}

// How many pixels of the icon's square are mostly of one colour channel.
struct IconInk {
  int red = 0;
  int blue = 0;
  int yellow = 0;
};
IconInk inkOf(CWnd* box) {
  const QImage picture = box->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  IconInk ink;
  for (int y = 48; y < 80; ++y)
    for (int x = 20; x < 52; ++x) {
      const QRgb c = picture.pixel(x, y);
      ink.red += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
      ink.blue += qBlue(c) > 180 && qRed(c) < 90;
      ink.yellow += qRed(c) > 200 && qGreen(c) > 160 && qBlue(c) < 90;
    }
  return ink;
}

TEST(SkinMessageBox, ShowsTheKindsIconChineseButtonsAndNoMinimizeButton) {
  const struct {
    UINT type;
    QStringList buttons;
    bool red, blue, yellow;
  } cases[] = {
      {MB_OK | MB_ICONERROR, {QStringLiteral("确定")}, true, false, false},
      {MB_YESNO | MB_ICONQUESTION, {QStringLiteral("是"), QStringLiteral("否")}, false, true, false},
      {MB_OKCANCEL | MB_ICONWARNING, {QStringLiteral("确定"), QStringLiteral("取消")}, false, false, true},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, {QStringLiteral("取消"), QStringLiteral("重试")}, false, true, false},
  };
  for (const auto& c : cases) {
    runBox(c.type, [&](CWnd* box) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->FindChildById(kIdMinimize), nullptr);
      EXPECT_NE(box->FindChildById(kIdClose), nullptr);
      EXPECT_EQ(buttonTexts(box), c.buttons);
      const IconInk ink = inkOf(box);
      EXPECT_EQ(ink.red > 20, c.red) << c.type;
      EXPECT_EQ(ink.blue > 20, c.blue) << c.type;
      EXPECT_EQ(ink.yellow > 20, c.yellow) << c.type;
      box->SendMessage(WM_CLOSE);
    });
  }
}

TEST(SkinMessageBox, ButtonsAndKeysGiveTheAnswers) {
  // Keys go to the control the box gave the focus.
  const auto key = [](Qt::Key k) { return [k](CWnd* box) { QTest::keyClick(box->Widget()->focusWidget(), k); }; };
  const auto click = [](int id) {
    return [id](CWnd* box) { QTest::mouseClick(box->GetDlgItem(id)->Widget(), Qt::LeftButton, {}, QPoint(10, 10)); };
  };
  const auto close = [](CWnd* box) { box->SendMessage(WM_CLOSE); };
  const struct {
    UINT type;
    std::function<void(CWnd*)> act;
    int answer;
  } cases[] = {
      {MB_YESNO, key(Qt::Key_Return), IDYES},  // the first button has the focus
      {MB_YESNO, click(IDNO), IDNO},
      {MB_YESNO, close, IDNO},
      {MB_OKCANCEL, key(Qt::Key_Escape), IDCANCEL},
      {MB_OK, key(Qt::Key_Escape), IDOK},
      {MB_YESNOCANCEL, click(IDCANCEL), IDCANCEL},
  };
  for (const auto& c : cases) EXPECT_EQ(runBox(c.type, c.act), c.answer) << c.type;
}

}  // namespace
