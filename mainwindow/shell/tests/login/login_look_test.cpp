// The sign-in dialog as a user meets it: where the typing goes, how Tab walks its fields, and
// labels and product name drawn on its background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "login_fixture.h"

using namespace Qt::StringLiterals;

namespace login_test {
namespace {

class LoginLookTest : public LoginDialogTest {
 protected:
  void showActive() {
    open();
    dialog().ShowWindow(SW_SHOW);
    dialog().Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog().Widget()));
  }
  int focusedId() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : -1;
  }
  QImage shown() { return dialog().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(LoginLookTest, TypingGoesToTheAccountBoxAndTabWalksTheFields) {
  accounts().accounts.clear();
  showActive();
  EXPECT_EQ(focusedId(), kIdAccountBox);
  const int tabStops[] = {kIdPasswordBox, kIdRememberPassword, kIdAutoLogin, kIdLoginButton, kIdAccountBox};
  for (int expected : tabStops) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedId(), expected);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusedId(), kIdLoginButton);
}

TEST_F(LoginLookTest, TheGreyPromptOfTheAccountBoxGivesWayToTyping) {
  accounts().accounts.clear();
  m_services->texts[u"Input_Account_Promote"_s] = u"请输入帐号"_s;
  showActive();
  QLineEdit* line = accountBox().GetComboBox()->lineEdit();
  // Dark pixels of the field: the text's ink (the text cursor alone makes a thin line).
  const auto darkPixels = [line] {
    const QImage picture = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
    return dark;
  };
  EXPECT_EQ(line->text(), u"请输入帐号"_s);
  EXPECT_LT(darkPixels(), 25);  // a grey prompt
  QTest::keyClicks(QApplication::focusWidget(), u"10001"_s);
  EXPECT_EQ(line->text(), u"10001"_s);
  EXPECT_GT(darkPixels(), 40);
}

TEST_F(LoginLookTest, WithASavedAccountTypingGoesToThePassword) {
  accounts().accounts = {{u"ann"_s, {}, 1, false, false}};
  showActive();
  EXPECT_EQ(focusedId(), kIdPasswordBox);
  QTest::keyClicks(QApplication::focusWidget(), u"pw"_s);
  EXPECT_EQ(passwordBox().GetWindowText(), u"pw"_s);
}

TEST_F(LoginLookTest, LabelsLieOnWhiteAndTheProductNameIsNotBlackInTheCorner) {
  showActive();
  const QImage picture = shown();
  for (int id : {kIdAccountLabel, kIdPasswordLabel}) {
    CRect label;
    dialog().GetDlgItem(id)->GetWindowRect(&label);
    dialog().ScreenToClient(&label);
    // Right of the label's text: the dialog's white, no box of another colour.
    EXPECT_EQ(picture.pixel(label.right - 2, label.bottom - 2), qRgb(255, 255, 255)) << id;
  }
  // The banner's top-left corner keeps the banner's colours: no black text clipped there.
  for (int y = 1; y < 14; ++y)
    for (int x = 1; x < 20; ++x) ASSERT_GT(qGray(picture.pixel(x, y)), 60) << x << "," << y;
}

// The skin's key colour (magenta) and its antialiased mixes stay out of the whole dialog: the
// field pictures' corners, the buttons and the status picture.
TEST_F(LoginLookTest, NoTintOfTheKeyColourShows) {
  accounts().accounts = {{u"ann"_s, {}, 1, false, false}};
  showActive();
  const QImage picture = shown();
  int tinted = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      tinted += qRed(p) - qGreen(p) > 50 && qBlue(p) - qGreen(p) > 50;
    }
  EXPECT_EQ(tinted, 0);
}

}  // namespace
}  // namespace login_test
