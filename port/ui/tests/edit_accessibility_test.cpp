// What accessibility tools are given of edit windows: a password field's role and state but
// never its text. Widgets of other libraries (the web engine's, built without type
// information) pass Qt's accessibility and the window tree untouched.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QWidget>

#include "foreign/object_without_type_info.h"
#include "port/ui/edit.h"
#include "port/ui/wnd.h"

namespace {

TEST(EditAccessibility, APasswordFieldHidesItsTextAndForeignObjectsPassTheFactory) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 300, 100}, nullptr, 0));
  CEdit password;
  ASSERT_TRUE(password.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 200, 30}, &parent, 1));
  password.SetWindowText(QStringLiteral("secret"));
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, RECT{10, 40, 200, 60}, &parent, 2));
  plain.SetWindowText(QStringLiteral("open"));

  QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(password.GetLineEdit());
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->state().passwordEdit);
  EXPECT_TRUE(hidden->text(QAccessible::Value).isEmpty());
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(plain.GetLineEdit());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->state().passwordEdit);
  EXPECT_EQ(shown->text(QAccessible::Value), QStringLiteral("open"));

  // The web engine's widgets come to the factory too, as Qt asks about any object.
  QWidget* foreign = MakeWidgetWithoutTypeInfo(parent.Widget());
  QAccessibleInterface* other = QAccessible::queryAccessibleInterface(foreign);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->state().passwordEdit);
  // Looking windows up among the children, and destroying the parent, pass it by.
  EXPECT_EQ(parent.GetDlgItem(3), nullptr);
  EXPECT_EQ(parent.FindChildById(3), nullptr);
}

}  // namespace
