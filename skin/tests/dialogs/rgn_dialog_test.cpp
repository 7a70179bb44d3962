/*
 * Checks that a dialog takes its window shape from the transparent corners of its background
 * picture. TipDialog fixes the size at 200 x 150, writeTexture saves the picture, and the tests
 * read back the region and the painted pixels after Create.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "dialogs_support.h"
#include "lookkit/rgn_dialog.h"
#include "lookkit/texture.h"

using namespace Qt::StringLiterals;

namespace {

class TipDialog : public CRgnDialog {
 public:
  TipDialog() : CRgnDialog(500) { m_templateSize = CSize(200, 150); }
};

// A 100 x 80 picture whose outermost corner pixels are transparent.
QString writeTexture(const QString& folder) {
  QImage image(100, 80, QImage::Format_ARGB32);
  image.fill(QColor(30, 120, 200));
  // setPixel takes a raw ARGB value, so 0 has alpha 0 and cuts a hole.
  image.setPixel(0, 0, 0);
  image.setPixel(1, 0, 0);
  image.setPixel(99, 79, 0);
  const QString path = folder + u"/tip.png"_s;
  image.save(path, "PNG");
  return path;
}

TEST(RgnDialog, CornersOfTheTextureShapeTheWindow) {
  QTemporaryDir dir;
  TipDialog dialog;
  dialog.SetBackground(writeTexture(dir.path()));
  ASSERT_TRUE(dialog.Create(500));
  const QRegion& region = dialog.GetWindowRegion();
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_FALSE(region.contains(QPoint(1, 0)));
  // Corners are not scaled: texture pixel (99, 79) lands on (199, 149) alone. Doubling the width
  // would also cut (198, 149), which is expected to stay.
  EXPECT_FALSE(region.contains(QPoint(199, 149)));
  for (const QPoint kept : {QPoint(2, 0), QPoint(100, 75), QPoint(199, 0), QPoint(0, 149), QPoint(198, 149)})
    EXPECT_TRUE(region.contains(kept)) << kept.x() << "," << kept.y();
  EXPECT_EQ(dialogs_test::pixelAt(dialogs_test::grabOf(dialog), 100, 75), RGB(30, 120, 200));
}

TEST(RgnDialog, WithoutBackgroundStaysRectangular) {
  TipDialog dialog;
  ASSERT_TRUE(dialog.Create(500));
  EXPECT_TRUE(dialog.GetWindowRegion().isEmpty());
  EXPECT_FALSE(dialogs_test::grabOf(dialog).isNull());
}

TEST(RgnDialog, RegionOnlyForNinePartTextures) {
  EXPECT_EQ(Util::GUI::GetTextureRgn(nullptr, SIZE{10, 10}, false), nullptr);
  CTexture stretched;
  EXPECT_EQ(Util::GUI::GetTextureRgn(&stretched, SIZE{10, 10}, false), nullptr);
}

}  // namespace
