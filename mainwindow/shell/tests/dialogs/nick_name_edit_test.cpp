#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "port/ui/gdi.h"
#include "widgets/nick_name_edit.h"

namespace {

// Only a disabled or read-only nickname field is filled; otherwise the field's background is
// left as it was.
TEST(NickNameEditTest, FillsItsBackgroundOnlyWhenItCannotBeEdited) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  struct Case {
    const char* name;
    bool readOnly;
    bool enabled;
    bool filled;
  };
  const Case cases[] = {
      {"editable", false, true, false}, {"read-only", true, true, true}, {"disabled", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNickNameEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, &parent, 1));
    edit.SetFrameColor(RGB(1, 2, 3));
    (void)edit.SetReadOnly(c.readOnly);
    (void)edit.EnableWindow(c.enabled);
    const QImage picture = edit.Widget()->grab().toImage();
    const QColor middle = picture.pixelColor(50, 10);
    if (c.filled)
      EXPECT_EQ(middle, ToQColor(edit.GetReadOnlyBackground()));
    else  // neither the read-only colour nor the flat edit's white fill
      EXPECT_TRUE(middle != ToQColor(edit.GetReadOnlyBackground()) && middle != QColor(255, 255, 255))
          << middle.name().toStdString();
    // The frame lies outside on the left and top, so the first column and row are filled
    // like the middle.
    EXPECT_EQ(picture.pixelColor(0, 0), middle);
  }
}

}  // namespace
