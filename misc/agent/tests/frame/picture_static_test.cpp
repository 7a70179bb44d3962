// The picture control of the settings pages: the picture drawn over the client area with
// rounded corners.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "frame/picture_static.h"
#include "testing/ui/recording_window.h"

namespace {

using namespace Qt::StringLiterals;

TEST(PictureStatic, StretchesThePictureInsideRoundedCorners) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"face.png"_s);
  QImage picture(80, 60, QImage::Format_RGB32);  // the control's proportions, twice its size
  picture.fill(QColor(200, 30, 40));
  ASSERT_TRUE(picture.save(path));

  testing_ui::RecordingWindow parent({});
  parent.Widget()->resize(80, 80);
  parent.Widget()->show();
  sundrix::CPictureStatic control;
  ASSERT_TRUE(control.Create(RECT{0, 0, 40, 30}, &parent, 7));
  control.SetPicture(path);
  EXPECT_EQ(control.Picture(), path);

  const QImage shown = control.Widget()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(shown.pixelColor(20, 15), QColor(200, 30, 40));
  EXPECT_EQ(shown.pixelColor(2, 15), QColor(200, 30, 40));
  // The corner pixels lie outside the rounded clip.
  EXPECT_NE(shown.pixelColor(0, 0), QColor(200, 30, 40));
  EXPECT_NE(shown.pixelColor(39, 29), QColor(200, 30, 40));
}

}  // namespace
