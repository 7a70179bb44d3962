// The default skin holds every picture the toolbar and dialog bases name, in the sizes their
// layouts assume.
#include <gtest/gtest.h>

#include "lookkit/drawing.h"
#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

namespace {

// The fixed sizes agree with the frame layout: 28 rows at the top, 3 pixels at the other edges,
// caption buttons of 32 x 20 and a close button of 45 x 20. Changing a picture's size therefore
// means changing the layout too.
TEST(DialogSkin, EveryNamedPictureLoadsInItsSize) {
  const struct {
    // Must end in a zero, because fromUtf16 is called without a length.
    const char16_t* name;
    int width;   // 0: any
    int height;  // 0: any
  } pictures[] = {
      {u"dialog\\BackgroundLT.bmp", 0, 28},
      {u"dialog\\BackgroundT.bmp", 0, 28},
      {u"dialog\\BackgroundRT.bmp", 0, 28},
      {u"dialog\\BackgroundL.bmp", 3, 0},
      {u"dialog\\BackgroundR.bmp", 3, 0},
      {u"dialog\\BackgroundB.bmp", 0, 3},
      {u"dialog\\BackgroundLB.bmp", 0, 3},
      {u"dialog\\BackgroundRB.bmp", 0, 3},
      {u"dialog\\BackgroundC.bmp", 0, 0},
      {u"dialog\\BackgroundM.bmp", 0, 0},
      {u"dialog\\MinimizeNormal.bmp", 32, 20},
      {u"dialog\\MinimizeHover.bmp", 32, 20},
      {u"dialog\\MinimizeDown.bmp", 32, 20},
      {u"dialog\\MaxMizeNormal.bmp", 32, 20},
      {u"dialog\\MaxMizeHover.bmp", 32, 20},
      {u"dialog\\MaxMizeDown.bmp", 32, 20},
      {u"dialog\\SmallMizeNormal.bmp", 32, 20},
      {u"dialog\\SamllMizeHover.bmp", 32, 20},
      {u"dialog\\SmallMizeDown.bmp", 32, 20},
      {u"dialog\\CloseNormal.bmp", 45, 20},
      {u"dialog\\CloseHover.bmp", 45, 20},
      {u"dialog\\Closedown.bmp", 45, 20},
      {u"dialog\\left_top.bmp", 0, 0},
      {u"dialog\\right_top.bmp", 0, 0},
      {u"dialog\\left_bottom.bmp", 0, 0},
      {u"dialog\\right_bottom.bmp", 0, 0},
      {u"main\\flag.png", 22, 18},
  };
  for (const auto& p : pictures) {
    const QString name = QString::fromUtf16(p.name);
    const QImage image = port::ui::LoadImage(lookkit::SkinPath(name));
    // Ends the whole test at the first picture that fails to load, so the names after it go
    // unchecked in that run.
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // A zero in the table skips the comparison, so a picture listed with 0, 0 only has to load.
    if (p.width) {
      EXPECT_EQ(image.width(), p.width) << name.toStdString();
    }
    if (p.height) {
      EXPECT_EQ(image.height(), p.height) << name.toStdString();
    }
  }
  HICON icon = LoadIconFromFile(lookkit::SkinPath(u"MAIN\\g_icon.ico"_s));
  // Stops here on failure, since the handle is used right below.
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(IconImage(icon).width(), 32);
  // The test owns the loaded icon and releases it after its last use.
  DestroyIcon(icon);
}

}  // namespace
