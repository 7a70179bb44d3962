#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "window/homedeck_base_dlg.h"
#include "window_test_support.h"

using namespace Qt::StringLiterals;
using window_test::writePicture;

namespace {

// Every picture a colour of its own, so a probe names the piece that painted it.
struct Skin {
  const char16_t* file;
  int width;
  int height;
  QColor colour;
};
const Skin kSkin[] = {
    {u"BackgroundLT.bmp", 10, 30, QColor(200, 0, 0)}, {u"BackgroundRT.bmp", 12, 28, QColor(0, 200, 0)},
    {u"BackgroundLB.bmp", 8, 20, QColor(0, 0, 200)},  {u"BackgroundRB.bmp", 14, 22, QColor(200, 200, 0)},
    {u"BackgroundL.bmp", 4, 3, QColor(0, 200, 200)},  {u"BackgroundR.bmp", 6, 3, QColor(200, 0, 200)},
    {u"BackgroundT.bmp", 3, 26, QColor(100, 0, 0)},   {u"BackgroundB.bmp", 3, 18, QColor(0, 100, 0)},
    {u"BackgroundC.bmp", 3, 3, QColor(0, 0, 100)},    {u"BackSplite.bmp", 9, 10, QColor(100, 100, 0)},
    {u"SearchBkl.bmp", 5, 61, QColor(0, 100, 100)},   {u"SearchBkm.bmp", 5, 61, QColor(100, 0, 100)},
    {u"SearchBkr.bmp", 5, 61, QColor(50, 0, 0)},      {u"SearchLeftBkl.bmp", 6, 70, QColor(0, 50, 0)},
    {u"SearchLeftBkm.bmp", 6, 70, QColor(0, 0, 50)},  {u"SearchLeftBkr.bmp", 6, 70, QColor(50, 50, 0)},
    {u"SearchMidBkl.bmp", 6, 92, QColor(0, 50, 50)},  {u"SearchMidBkm.bmp", 6, 92, QColor(50, 0, 50)},
    {u"SearchMidBkr.bmp", 6, 92, QColor(150, 0, 0)},
};
const QColor kMiddle(0, 150, 0);
const QColor kUnpainted(1, 2, 3);

QColor colourOf(const char16_t* file) {
  for (const Skin& s : kSkin)
    if (QStringView(file) == QStringView(s.file)) return s.colour;
  return {};
}

class HomedeckBaseDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const Skin& s : kSkin) writePicture(dir.path(), QString::fromUtf16(s.file), s.width, s.height, s.colour);
  }
  void load() { dialog.SetBitMapPath(dir.path() + u"/"_s); }
  QImage paint(int width = 672, int height = 566) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kUnpainted);
    {
      CDC dc(&image);
      dialog.DrawBackImage(&dc, CRect(0, 0, width, height));
    }
    return image;
  }

  QTemporaryDir dir;
  CHomedeckBaseDlg dialog;
};

struct Probe {
  int x;
  int y;
  const char16_t* piece;  // null: nothing painted there
};

void expectProbes(const QImage& image, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const QColor want = p.piece ? colourOf(p.piece) : kUnpainted;
    EXPECT_EQ(image.pixelColor(p.x, p.y), want)
        << "at " << p.x << "," << p.y << " want " << (p.piece ? QString::fromUtf16(p.piece).toStdString() : "nothing");
  }
}

TEST_F(HomedeckBaseDlgTest, SignedInFrameSplitterAndSearchBand) {
  load();
  const QImage image = paint();
  expectProbes(image, {
                          {1, 1, u"BackgroundLT.bmp"},
                          {670, 1, u"BackgroundRT.bmp"},
                          {1, 560, u"BackgroundLB.bmp"},
                          {670, 560, u"BackgroundRB.bmp"},
                          {300, 5, u"BackgroundT.bmp"},
                          {300, 560, u"BackgroundB.bmp"},
                          {1, 300, u"BackgroundL.bmp"},
                          {668, 300, u"BackgroundR.bmp"},
                          {400, 400, u"BackgroundC.bmp"},
                          // The right edge begins under the top-right corner and ends on the
                          // bottom-right one: neither corner is painted over.
                          {668, 20, u"BackgroundRT.bmp"},
                          {668, 27, u"BackgroundRT.bmp"},
                          {668, 28, u"BackgroundR.bmp"},
                          {668, 543, u"BackgroundR.bmp"},
                          {668, 544, u"BackgroundRB.bmp"},
                          // Splitter x = 265..271 from y = 104 to 40 above the bottom.
                          {265, 104, u"BackSplite.bmp"},
                          {271, 525, u"BackSplite.bmp"},
                          {272, 300, u"BackgroundC.bmp"},
                          {268, 526, u"BackgroundC.bmp"},
                          // Groups tab: the 70-pixel band from y = 102 up to the splitter.
                          {2, 102, u"SearchLeftBkl.bmp"},
                          {100, 171, u"SearchLeftBkm.bmp"},
                          {262, 120, u"SearchLeftBkr.bmp"},
                          {100, 172, u"BackgroundC.bmp"},
                          // The search box row of the right-hand area.
                          {273, 148, u"SearchBkl.bmp"},
                          {400, 208, u"SearchBkm.bmp"},
                          {668, 180, u"SearchBkr.bmp"},
                          {400, 209, u"BackgroundC.bmp"},
                      });
}

TEST_F(HomedeckBaseDlgTest, ContactTabUsesTheTallBand) {
  load();
  dialog.m_nContactTab = 1;
  expectProbes(paint(), {
                            {2, 102, u"SearchMidBkl.bmp"},
                            {100, 193, u"SearchMidBkm.bmp"},
                            {262, 150, u"SearchMidBkr.bmp"},
                            {100, 194, u"BackgroundC.bmp"},
                        });
}

TEST_F(HomedeckBaseDlgTest, CollapsedColumnMovesSplitterAndDropsTheSearchBoxRow) {
  load();
  dialog.m_nCollapsed = 1;
  const QImage image = paint(300, 566);
  expectProbes(image, {
                          {293, 300, u"BackSplite.bmp"},
                          {297, 300, u"BackSplite.bmp"},
                          {298, 300, u"BackgroundR.bmp"},
                          {267, 300, u"BackgroundC.bmp"},
                          // The band now reaches the splitter.
                          {280, 120, u"SearchLeftBkm.bmp"},
                          {290, 120, u"SearchLeftBkr.bmp"},
                          {280, 180, u"BackgroundC.bmp"},
                      });
}

TEST_F(HomedeckBaseDlgTest, SignedOutViewStretchesTopAndDrawsTheMiddlePicture) {
  load();
  dialog.m_bMiddleImage = TRUE;
  // Without "BackgroundM.bmp" the middle stays unpainted while the frame is drawn.
  expectProbes(paint(), {{2, 5, u"BackgroundT.bmp"}, {400, 400, nullptr}, {1, 300, u"BackgroundL.bmp"}});

  writePicture(dir.path(), u"BackgroundM.bmp"_s, 4, 4, kMiddle);
  load();
  const QImage image = paint();
  EXPECT_EQ(image.pixelColor(400, 400), kMiddle);
  // The middle starts at h(LT) - 30 = 0 and ends h(LB) above the bottom.
  EXPECT_EQ(image.pixelColor(400, 0), kMiddle);
  EXPECT_EQ(image.pixelColor(400, 550), colourOf(u"BackgroundB.bmp"));
}

// The middle picture is read once per bitmap path: paints after a change on disk keep the
// picture read first, until the path is set again.
TEST_F(HomedeckBaseDlgTest, TheMiddlePictureIsReadOncePerPath) {
  writePicture(dir.path(), u"BackgroundM.bmp"_s, 4, 4, kMiddle);
  load();
  dialog.m_bMiddleImage = TRUE;
  EXPECT_EQ(paint().pixelColor(400, 400), kMiddle);

  const QColor replaced(0, 0, 150);
  writePicture(dir.path(), u"BackgroundM.bmp"_s, 4, 4, replaced);
  EXPECT_EQ(paint().pixelColor(400, 400), kMiddle);
  ASSERT_TRUE(QFile::remove(dir.path() + u"/BackgroundM.bmp"_s));
  EXPECT_EQ(paint().pixelColor(400, 400), kMiddle);

  writePicture(dir.path(), u"BackgroundM.bmp"_s, 4, 4, replaced);
  load();
  EXPECT_EQ(paint().pixelColor(400, 400), replaced);
}

// The frame and the pieces are sized when the path is set and read at the first paint:
// pictures replaced in between are the ones painted.
TEST_F(HomedeckBaseDlgTest, PicturesAreReadAtTheFirstPaint) {
  load();
  const QColor corner(10, 20, 30);
  const QColor splitter(30, 20, 10);
  writePicture(dir.path(), u"BackgroundLT.bmp"_s, 10, 30, corner);
  writePicture(dir.path(), u"BackSplite.bmp"_s, 9, 10, splitter);
  const QImage image = paint();
  EXPECT_EQ(image.pixelColor(1, 1), corner);
  EXPECT_EQ(image.pixelColor(265, 104), splitter);
  expectProbes(image, {{670, 1, u"BackgroundRT.bmp"}, {273, 148, u"SearchBkl.bmp"}, {400, 400, u"BackgroundC.bmp"}});
}

TEST_F(HomedeckBaseDlgTest, NothingIsPaintedBeforeTheTopLeftCornerLoads) {
  expectProbes(paint(), {{1, 1, nullptr}, {400, 400, nullptr}, {267, 300, nullptr}});

  QFile::remove(dir.path() + u"/BackgroundLT.bmp"_s);
  load();
  expectProbes(paint(), {{1, 1, nullptr}, {300, 5, nullptr}, {267, 300, nullptr}});
}

}  // namespace
