/*
 * Covers the picture path from both ends: the zlib images and their limits, the sender's choice
 * between full frame and marker, and the painter's placement and orientation. Frames come from a
 * generated pattern converted to the raw format. The sender tests run on a manual clock and
 * collect what is sent in a vector, so six seconds pass without waiting.
 */
#include <gtest/gtest.h>

#include <random>

#include <QImage>
#include <QPainter>

#include "capture/rgb555_frame.h"
#include "picture/frame_sender.h"
#include "picture/image_format.h"
#include "picture/picture_painter.h"
#include "testing/manual_clock.h"

namespace fauxcam {
namespace {

// Red grows with x and green with y, both wrapping every 32 pixels, which lets a test tell corners
// apart. `shade` fills blue and is what makes two frames differ; close shades can fall on the same
// 5-bit value.
QImage Pattern(int width, int height, int shade) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x * 8 % 256, y * 8 % 256, shade));
  return picture;
}

std::vector<BYTE> Frame(int shade, PictureSize size = kSmallPicture) {
  std::vector<BYTE> frame;
  ToRgb555BottomUp(Pattern(size.width, size.height, shade), frame);
  return frame;
}

std::vector<BYTE> Inflated(const std::vector<BYTE>& image) {
  std::vector<BYTE> out;
  EXPECT_TRUE(InflateImage(image, out));
  return out;
}

TEST(ImageFormat, UnchangedMarkerIsFourteenBytesAndRecognisedOnlyAtThatLength) {
  const std::vector<BYTE>& marker = UnchangedImage();
  ASSERT_EQ(marker.size(), 14u);
  const std::vector<BYTE> text = Inflated(marker);
  EXPECT_TRUE(IsUnchangedMarker(marker.size(), text));
  // The right text at the wrong compressed length must fail, and below the right length with one
  // other letter must fail too.
  EXPECT_FALSE(IsUnchangedMarker(15, text));
  const std::vector<BYTE> other{'z', 'o', 'r', 'v', 'i', 'x'};
  EXPECT_FALSE(IsUnchangedMarker(14, other));
}

TEST(ImageFormat, InflationIsBoundedAndRefusesGarbage) {
  std::vector<BYTE> image;
  int error = 0;
  // Equal bytes compress to very little, so the 400,000-byte compression bound stays out of play
  // and only the inflation bound is tested.
  ASSERT_TRUE(CompressImage(std::vector<BYTE>(kInflateBufferSize, 7), image, error));
  EXPECT_EQ(Inflated(image).size(), kInflateBufferSize);
  // One byte over the bound: it still compresses but no longer inflates.
  ASSERT_TRUE(CompressImage(std::vector<BYTE>(kInflateBufferSize + 1, 7), image, error));
  std::vector<BYTE> out;
  EXPECT_FALSE(InflateImage(image, out));
  EXPECT_FALSE(InflateImage(std::vector<BYTE>{1, 2, 3, 4}, out));
}

TEST(ImageFormat, SizeModeFollowsTheWidth) {
  // 394 and 395 are the two sides of the mode boundary.
  EXPECT_EQ(SizeModeForWidth(394), 1);
  EXPECT_EQ(SizeModeForWidth(395), 2);
  EXPECT_EQ(PictureSizeOf(1).Bytes(), 195424u);
  EXPECT_EQ(PictureSizeOf(2).Bytes(), 379008u);
}

class FrameSenderTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last, because the sender's destructor still stops its timers;
  // `sent` likewise outlives the sender that writes to it.
  testing_support::ScopedManualClock clock;
  std::vector<std::vector<BYTE>> sent;
  FrameSender sender{[this](const BYTE* data, DWORD length) { sent.emplace_back(data, data + length); }};
};

TEST_F(FrameSenderTest, FirstFrameGoesOutInFull) {
  const std::vector<BYTE> frame = Frame(1);
  sender.OnFrame(frame);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Inflated(sent[0]), frame);
  // A full frame starts no timer; only an unchanged one does.
  EXPECT_FALSE(sender.TimerRunning());
}

TEST_F(FrameSenderTest, EqualFrameSendsTheMarkerUntilTheTimerForcesAFullFrame) {
  const std::vector<BYTE> frame = Frame(1);
  sender.OnFrame(frame);
  sender.OnFrame(frame);
  sender.OnFrame(frame);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], UnchangedImage());
  EXPECT_EQ(sent[2], UnchangedImage());
  EXPECT_TRUE(sender.TimerRunning());

  // The second frame started the timer and the third did not restart it, so at 5,999 ms the marker
  // still goes out.
  clock->advance(FrameSender::kFullFrameMs - 1);
  sender.OnFrame(frame);
  EXPECT_EQ(sent.back(), UnchangedImage());
  clock->advance(1);
  // Firing sends nothing by itself; it only makes the next frame go out in full.
  EXPECT_FALSE(sender.TimerRunning());
  sender.OnFrame(frame);
  EXPECT_EQ(sent.back(), sent[0]);
  sender.OnFrame(frame);
  // The force holds for one frame, then the marker returns.
  EXPECT_EQ(sent.back(), UnchangedImage());
}

TEST_F(FrameSenderTest, ChangedFrameWhileTheTimerRunsGoesOutInFullAndStopsIt) {
  sender.OnFrame(Frame(1));
  // The second, equal frame is what starts the timer.
  sender.OnFrame(Frame(1));
  ASSERT_TRUE(sender.TimerRunning());
  const std::vector<BYTE> changed = Frame(64);
  sender.OnFrame(changed);
  EXPECT_EQ(Inflated(sent.back()), changed);
  EXPECT_FALSE(sender.TimerRunning());
}

TEST_F(FrameSenderTest, FrameCompressingAbove200000BytesIsDroppedAndTheLastFullFrameStays) {
  const std::vector<BYTE> still = Frame(1, kLargePicture);
  sender.OnFrame(still);
  // Random bytes hardly compress, so these 379,008 stay above the sender's 200,000 limit yet fit
  // the 400,000-byte buffer: the drop happens in the sender, not in the compression.
  std::vector<BYTE> noise(kLargePicture.Bytes());
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  for (BYTE& byte : noise) byte = BYTE(random());
  sender.OnFrame(noise);
  ASSERT_EQ(sent.size(), 1u);
  sender.OnFrame(still);
  ASSERT_EQ(sent.size(), 2u);
  // The dropped frame did not replace the remembered image, so the still picture counts as
  // unchanged.
  EXPECT_EQ(sent[1], UnchangedImage());
}

TEST(PicturePainter, PictureIsDrawnUprightInTheCentredRectangleOverTheBackground) {
  QImage canvas(600, 400, QImage::Format_RGB32);
  canvas.fill(VideoBackground());
  const QRect rect = CentredVideoRect(canvas.rect(), 1);
  // (600 - 394) / 2 = 103 and (400 - 248) / 2 = 76.
  EXPECT_EQ(rect, QRect(103, 76, 394, 248));
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    ASSERT_TRUE(PaintPicture(painter, rect, Frame(80), 1));
  }
  EXPECT_EQ(canvas.pixel(0, 0), VideoBackground().rgb());
  EXPECT_EQ(canvas.pixel(rect.right() + 1, rect.bottom() + 1), VideoBackground().rgb());
  // Top-left of the pattern: red and green 0; bottom-left: green from the last row.
  EXPECT_EQ(qRed(canvas.pixel(rect.topLeft())), 0);
  EXPECT_EQ(qGreen(canvas.pixel(rect.topLeft())), 0);
  // The last row has green 247 * 8 % 256 = 184, while a picture drawn upside down would show 0
  // here.
  EXPECT_GT(qGreen(canvas.pixel(rect.left(), rect.bottom())), 100);
  // Below the shade of 80, to leave room for the loss to five bits.
  EXPECT_GT(qBlue(canvas.pixel(rect.topLeft())), 70);
}

TEST(PicturePainter, PictureOfAnotherSizeIsNotDrawn) {
  QImage canvas(600, 400, QImage::Format_RGB32);
  canvas.fill(VideoBackground());
  QPainter painter(&canvas);
  // Each call pairs a mode with the other mode's picture, so both a too short and a too long one
  // are refused.
  EXPECT_FALSE(PaintPicture(painter, CentredVideoRect(canvas.rect(), 2), Frame(80, kSmallPicture), 2));
  EXPECT_FALSE(PaintPicture(painter, CentredVideoRect(canvas.rect(), 1), Frame(80, kLargePicture), 1));
  painter.end();
  // This point lies inside both rectangles, so a picture drawn by either call would show.
  EXPECT_EQ(canvas.pixel(300, 200), VideoBackground().rgb());
}

}  // namespace
}  // namespace fauxcam
