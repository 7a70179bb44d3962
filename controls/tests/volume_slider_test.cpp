/*
 * Drives a volume slider with window messages and checks its geometry, its drawing and what it
 * reports. The fixture saves bitmaps to a temporary folder, creates the slider under a recording
 * parent and loads the pictures before setting range and position. Input is sent straight to the
 * slider, but its reports are posted, so a test sees them only through posted(), which runs the
 * event loop and then empties the record for the next check.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "testing/ui/recording_window.h"
#include "widgetry/volume_slider.h"

using namespace Qt::StringLiterals;
using testing_ui::RecordingWindow;
using widgetry::kMsgSliderMoved;
using widgetry::kMsgSliderMoving;

namespace {

constexpr UINT kSliderId = 652;
// The colours carry full alpha because QImage::pixel() returns 0xFF there for opaque pixels, and
// they are compared whole.
constexpr QRgb kTrackColour = 0xFF808080;
constexpr QRgb kActiveColour = 0xFF00C000;
constexpr QRgb kThumbColour = 0xFF0000FF;

// A 100 by 8 track in grey, an active picture in green and a 10 by 8 thumb in blue, range 1 to
// 30 as the microphone slider has it.
class VolumeSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The 40 by 40 rectangle does not last: loading the track picture resizes the slider to 100 by
    // 8.
    ASSERT_TRUE(slider.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &parent, kSliderId));
    ASSERT_TRUE(slider.SetChannelImages(picture(u"track.bmp"_s, 100, kTrackColour),
                                        picture(u"active.bmp"_s, 100, kActiveColour), FALSE));
    ASSERT_TRUE(slider.SetThumbImages(picture(u"thumb.bmp"_s, 10, kThumbColour), QString(), FALSE));
    // The range goes first because SetPos clamps to the range in force.
    slider.SetRange(1, 30);
    slider.SetPos(1);
  }

  // A repeated name overwrites the earlier file. BMP keeps colours exactly, so drawn pixels can be
  // compared for equality.
  QString picture(const QString& name, int width, QRgb colour) {
    QImage image(width, 8, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // The values posted to the parent as (message, value).
  std::vector<std::pair<UINT, int>> posted() {
    QCoreApplication::processEvents();
    std::vector<std::pair<UINT, int>> out;
    for (const auto& m : parent.messages) {
      EXPECT_EQ(m.wParam, kSliderId);
      out.push_back({m.id, int(m.lParam)});
    }
    parent.messages.clear();
    return out;
  }

  // Row 4 is halfway down the 8-pixel track; a drag is a run of these calls, with the slider
  // keeping the state between them.
  void mouse(UINT message, int x) { slider.SendMessage(message, 0, MAKELPARAM(x, 4)); }

  QTemporaryDir dir;
  RecordingWindow parent{{kMsgSliderMoving, kMsgSliderMoved}};
  // Declared after the parent, so it is destroyed before the window it was created in.
  CVolumeSlider slider;
};

TEST_F(VolumeSliderTest, TakesTheTrackSizeAndMapsValuesToThumbCentres) {
  CRect client;
  slider.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(100, 8));
  struct Case {
    int value;
    int centre;
  };
  // The centre travels 100 - 10 = 90 pixels, starting at 5. Value 15 gives 5 + 14 * 90 / 29 =
  // 48.4, so 48; -4 is clamped to 1 and lands on 5.
  for (const Case c : {Case{1, 5}, Case{30, 95}, Case{15, 48}, Case{-4, 5}}) {
    slider.SetPos(c.value);
    EXPECT_EQ(slider.CentreOf(slider.GetPos()), c.centre) << c.value;
  }
  EXPECT_EQ(slider.ValueAt(50), 15);  // 1 + trunc(45 / 90 * 29)
  EXPECT_EQ(slider.ValueAt(95), 30);
  slider.SetPos(99);
  EXPECT_EQ(slider.GetPos(), 30);
}

// An empty range or a track no longer than the thumb would divide by zero.
TEST_F(VolumeSliderTest, AnEmptyRangeOrAShortTrackKeepsTheThumbAtTheLeft) {
  slider.SetRange(7, 7);
  EXPECT_EQ(slider.CentreOf(7), 5);
  EXPECT_EQ(slider.ValueAt(60), 7);
  slider.SetRange(1, 30);
  // A 10-pixel track under the 10-pixel thumb leaves no travel, so each position reads as the
  // minimum.
  ASSERT_TRUE(slider.SetChannelImages(picture(u"short.bmp"_s, 10, kTrackColour), QString(), FALSE));
  EXPECT_EQ(slider.CentreOf(20), 5);
  EXPECT_EQ(slider.ValueAt(8), 1);
}

// Each case starts from the fixture's 10-pixel thumb. A main picture that does not load keeps
// the old pair; a second form that does not load drops the new main picture as well.
TEST_F(VolumeSliderTest, PicturePairsLoadWholeOrNotAtAll) {
  const QString wide = picture(u"wide_thumb.bmp"_s, 12, kThumbColour);
  const QString missing = dir.filePath(u"missing.bmp"_s);
  struct Case {
    const char* name;
    QString thumb;
    QString pressed;
    BOOL result;
    int thumbWidth;
  };
  const Case cases[] = {
      {"both load", wide, wide, TRUE, 12},
      {"no pressed form", wide, QString(), TRUE, 12},
      {"empty thumb clears", QString(), wide, TRUE, 0},
      {"thumb missing", missing, QString(), FALSE, 10},
      {"pressed missing", wide, missing, FALSE, 0},
  };
  for (const Case& c : cases) {
    // Reloading the 10-pixel thumb lets a width of 10 afterwards mean that the old pair was kept,
    // and 0 that it was dropped.
    ASSERT_TRUE(slider.SetThumbImages(picture(u"thumb.bmp"_s, 10, kThumbColour), QString(), FALSE));
    EXPECT_EQ(slider.SetThumbImages(c.thumb, c.pressed, FALSE), c.result) << c.name;
    EXPECT_EQ(slider.ThumbWidth(), c.thumbWidth) << c.name;
  }
  EXPECT_FALSE(slider.SetChannelImages(picture(u"track2.bmp"_s, 60, kTrackColour), missing, FALSE));
}

TEST_F(VolumeSliderTest, APressBesideTheThumbJumpsAndTheReleaseReports) {
  // The thumb covers about 0 to 10 at value 1, so 50 is beside it and the press itself already
  // reports 15.
  mouse(WM_LBUTTONDOWN, 50);
  EXPECT_TRUE(slider.IsDragging());
  EXPECT_EQ(slider.GetPos(), 15);
  // After a jump the pointer counts as the thumb's centre. Keeping the 2 pixels between 50 and
  // centre 48 would turn 95 into 93, and 1 + trunc(88 / 90 * 29) is 29, not the 30 expected.
  mouse(WM_MOUSEMOVE, 95);
  mouse(WM_MOUSEMOVE, 200);  // past the end: the thumb stays at the end, nothing new
  mouse(WM_LBUTTONUP, 200);
  EXPECT_FALSE(slider.IsDragging());
  const std::vector<std::pair<UINT, int>> expected{
      {kMsgSliderMoving, 15}, {kMsgSliderMoving, 30}, {kMsgSliderMoved, 30}};
  EXPECT_EQ(posted(), expected);
}

TEST_F(VolumeSliderTest, APressOnTheThumbKeepsItsOffset) {
  slider.SetPos(15);  // centre 48
  mouse(WM_LBUTTONDOWN, 51);
  EXPECT_EQ(slider.GetPos(), 15);
  // Without the 3-pixel offset of the press, 71 itself would give 1 + trunc(66 / 90 * 29) = 22.
  mouse(WM_MOUSEMOVE, 71);  // centre 68: 1 + trunc(63 / 90 * 29) = 21
  EXPECT_EQ(slider.GetPos(), 21);
  const std::vector<std::pair<UINT, int>> expected{{kMsgSliderMoving, 21}};
  EXPECT_EQ(posted(), expected);
}

TEST_F(VolumeSliderTest, KeysStepAndReportEvenAtTheEnds) {
  struct Case {
    int from;
    UINT key;
    int to;
  };
  // Home at 1 and Right at 30 change nothing yet still report. A page is 20: 25 goes down to 5,
  // and 10 goes up to 30. Keys send the moved message alone, with no moving message before it.
  for (const Case c : {Case{1, VK_HOME, 1}, Case{30, VK_RIGHT, 30}, Case{10, VK_LEFT, 9}, Case{10, VK_DOWN, 11},
                       Case{10, VK_NEXT, 30}, Case{25, VK_PRIOR, 5}, Case{3, VK_END, 30}}) {
    slider.SetPos(c.from);
    slider.SendMessage(WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(slider.GetPos(), c.to) << c.key;
    const std::vector<std::pair<UINT, int>> expected{{kMsgSliderMoved, c.to}};
    EXPECT_EQ(posted(), expected) << c.key;
  }
}

// The skin's pictures mark their see-through pixels with magenta; those never show, even in
// pictures not asked to be transparent, and the level drawn over the active part keeps to its
// own pixels.
TEST_F(VolumeSliderTest, TheSkinsKeyColourNeverShows) {
  QImage track(100, 8, QImage::Format_RGB32);
  track.fill(kTrackColour);
  for (int x = 0; x < 100; ++x) track.setPixel(x, 0, qRgb(255, 0, 255));
  const QString trackPath = dir.filePath(u"keyed_track.bmp"_s);
  ASSERT_TRUE(track.save(trackPath));
  ASSERT_TRUE(slider.SetChannelImages(trackPath, trackPath, FALSE));
  QImage level(100, 8, QImage::Format_RGB32);
  // The level picture is key colour throughout, so drawing it must leave what lies beneath
  // unchanged.
  level.fill(qRgb(255, 0, 255));
  const QString levelPath = dir.filePath(u"level.bmp"_s);
  ASSERT_TRUE(level.save(levelPath));
  ASSERT_TRUE(slider.SetLevelImage(levelPath));
  slider.SetPos(15);
  slider.SetLevel(40);
  const QImage shown = slider.Widget()->grab().toImage();
  // With the thumb centred on 48, x = 10 falls in the active part and x = 80 on the bare track.
  // Row 0 tests the keyed row of the track pictures, row 4 the level picture.
  for (int x : {10, 80}) {
    EXPECT_NE(shown.pixel(x, 0), qRgb(255, 0, 255)) << x;
    EXPECT_NE(shown.pixel(x, 4), qRgb(255, 0, 255)) << x;
  }
}

TEST_F(VolumeSliderTest, ADisabledSliderDrawsOnlyItsTrackAndIgnoresInput) {
  slider.SetPos(15);
  const auto pixelAt = [this](int x) { return slider.Widget()->grab().toImage().pixel(x, 4); };
  EXPECT_EQ(pixelAt(10), kActiveColour);
  EXPECT_EQ(pixelAt(48), kThumbColour);
  EXPECT_EQ(pixelAt(80), kTrackColour);

  // 60 is outside the thumb, which spans about 43 to 53, so this starts a drag for the disabling
  // to end.
  mouse(WM_LBUTTONDOWN, 60);
  slider.SetEnabled(false);
  EXPECT_FALSE(slider.IsDragging());
  (void)posted();
  EXPECT_EQ(pixelAt(10), kTrackColour);
  EXPECT_EQ(pixelAt(48), kTrackColour);
  // Read here because the press at 60 moved the value from 15 to 1 + trunc(55 / 90 * 29) = 18.
  const int pos = slider.GetPos();
  mouse(WM_LBUTTONDOWN, 90);
  slider.SendMessage(WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(slider.GetPos(), pos);
  EXPECT_TRUE(posted().empty());
}

}  // namespace
