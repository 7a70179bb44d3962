/*
 * Drives the animated picture control with GIFs built in memory and a clock moved by hand, so a
 * frame change falls on an exact millisecond. A test opens data or a file, plays it, advances the
 * clock and reads the frame number and the pixels of the control's canvas. The control needs its
 * window before it can open a picture, and a picture before it can play. Still pictures, refused
 * data and the end of the timer on stop, close and destruction are covered too.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "gif_builder.h"
#include "port/messages.h"
#include "port/ui/gdi.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "widgets/anim_gif_ctrl.h"

using gif_test::GifBuilder;
using gif_test::kPalette;
using namespace Qt::StringLiterals;

namespace {

constexpr UINT kControlId = 77;

// Three frames over the whole 4 × 4 screen in red, green and blue, shown for 100 ms (delay
// 0), 50 ms (delay 5) and 200 ms (delay 20).
QByteArray RedGreenBlue() {
  GifBuilder builder(4, 4);
  builder.loop();
  builder.frame({.width = 4, .height = 4, .colour = 1, .delay = 0});
  builder.frame({.width = 4, .height = 4, .colour = 2, .delay = 5});
  builder.frame({.width = 4, .height = 4, .colour = 3, .delay = 20});
  return builder.trailer();
}

QByteArray Encoded(int width, int height, const QColor& colour, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return data;
}

QColor Background() { return ToQColor(GetSysColor(COLOR_BTNFACE)); }

// The members are destroyed from last to first: the control goes while its parent and the manual
// clock that runs its timer still exist, so their order matters.
class AnimGifCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_parent, kControlId));
  }
  QColor at(int x, int y) const { return m_control.Canvas().pixelColor(x, y); }

  testing_support::ScopedManualClock m_timers;
  testing_ui::RecordingWindow m_parent{{WM_COMMAND}};
  CAnimGifCtrl m_control;
};

TEST_F(AnimGifCtrlTest, FramesStayForTheirDelaysAndTheAnimationWraps) {
  ASSERT_TRUE(m_control.OpenMemory(RedGreenBlue()));
  EXPECT_EQ(m_control.FrameCount(), 3u);
  EXPECT_EQ(m_control.PictureSize(), CSize(4, 4));
  CRect window;
  m_control.GetClientRect(&window);
  EXPECT_EQ(window.Size(), CSize(4, 4));

  EXPECT_FALSE(m_control.Play());  // an animation answers FALSE
  EXPECT_TRUE(m_control.IsPlaying());
  struct Step {
    UINT advance;
    UINT frame;
  };
  // Running total in ms: 0, 99, 100, 149, 150, 349, 350, 450. Frame 0 lasts until 100, frame 1
  // until 150, frame 2 until 350; then frame 0 starts again for its 100 ms.
  const Step steps[] = {{0, 0}, {99, 0}, {1, 1}, {49, 1}, {1, 2}, {199, 2}, {1, 0}, {100, 1}};
  for (const Step& step : steps) {
    m_timers->advance(step.advance);
    EXPECT_EQ(m_control.CurrentFrame(), step.frame) << m_timers->now();
    // Palette entry 0 is black, so frame n is drawn in entry n + 1.
    EXPECT_EQ(at(1, 1), kPalette[step.frame + 1]) << m_timers->now();
  }
  const QImage shown = m_control.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(3, 3), kPalette[2]);
}

TEST_F(AnimGifCtrlTest, StopKeepsTheFrameAndPlayContinuesThere) {
  ASSERT_TRUE(m_control.OpenMemory(RedGreenBlue()));
  (void)m_control.Play();
  m_timers->advance(100);
  ASSERT_EQ(m_control.CurrentFrame(), 1u);
  m_control.StopPlay();
  EXPECT_FALSE(m_control.IsPlaying());
  EXPECT_EQ(m_timers->runningCount(), 0u);
  // A timer still running would have moved the picture on: 1100 ms in all is 50 ms into the fourth
  // round of 350, which is frame 0.
  m_timers->advance(1000);
  EXPECT_EQ(m_control.CurrentFrame(), 1u);
  EXPECT_EQ(at(0, 0), kPalette[2]);

  (void)m_control.Play();
  EXPECT_EQ(m_control.CurrentFrame(), 1u);
  // Playing resumes on frame 1 with its delay of 50 ms counted from the second Play.
  m_timers->advance(49);
  EXPECT_EQ(m_control.CurrentFrame(), 1u);
  m_timers->advance(1);
  EXPECT_EQ(m_control.CurrentFrame(), 2u);
}

TEST_F(AnimGifCtrlTest, DisposalRestoresTheBackgroundOrThePreviousPicture) {
  GifBuilder builder(4, 4);
  // Red everywhere, given back to the background; then green in the top-left quarter,
  // given back to what was under it; then a blue corner pixel that stays.
  builder.frame({.width = 4, .height = 4, .colour = 1, .delay = 10, .disposal = 2});
  // Covers the background left by frame 0, so the red seen beside and after the green frame can
  // come from this one alone.
  builder.frame({.width = 4, .height = 4, .colour = 1, .delay = 10, .disposal = 1});
  builder.frame({.width = 2, .height = 2, .colour = 2, .delay = 10, .disposal = 3});
  builder.frame({.left = 3, .top = 3, .width = 1, .height = 1, .colour = 3, .delay = 10, .disposal = 1});
  ASSERT_TRUE(m_control.OpenMemory(builder.trailer()));
  (void)m_control.Play();
  EXPECT_EQ(at(0, 0), kPalette[1]);
  m_timers->advance(100);  // frame 1 over the background left by frame 0
  EXPECT_EQ(at(0, 0), kPalette[1]);
  m_timers->advance(100);  // frame 2
  EXPECT_EQ(at(0, 0), kPalette[2]);
  EXPECT_EQ(at(3, 3), kPalette[1]);
  m_timers->advance(100);  // frame 3: frame 2's area restored
  EXPECT_EQ(at(0, 0), kPalette[1]);
  EXPECT_EQ(at(1, 1), kPalette[1]);
  EXPECT_EQ(at(3, 3), kPalette[3]);
  m_timers->advance(100);  // back to frame 0 after filling the background
  EXPECT_EQ(m_control.CurrentFrame(), 0u);
  EXPECT_EQ(at(0, 0), kPalette[1]);

  // The second frame leaves the top-left quarter uncovered, so the background that disposal 2 put
  // there stays visible. Opening this GIF replaces the one still playing, with no Close between
  // them.
  GifBuilder hole(4, 4);
  hole.frame({.left = 0, .top = 0, .width = 2, .height = 2, .colour = 1, .delay = 10, .disposal = 2});
  hole.frame({.left = 2, .top = 2, .width = 2, .height = 2, .colour = 3, .delay = 10, .disposal = 1});
  ASSERT_TRUE(m_control.OpenMemory(hole.trailer()));
  (void)m_control.Play();
  m_timers->advance(100);
  EXPECT_EQ(at(0, 0), Background());
  EXPECT_EQ(at(3, 3), kPalette[3]);
}

TEST_F(AnimGifCtrlTest, StillPicturesAreDrawnAtTheirSizeWithoutTimer) {
  struct Case {
    const char* name;
    QByteArray data;
    CSize size;
    QColor colour;
    bool gif;
  };
  const Case cases[] = {
      {"bmp", Encoded(7, 5, QColor(10, 200, 30), "BMP"), CSize(7, 5), QColor(10, 200, 30), false},
      {"png", Encoded(3, 9, QColor(0, 0, 255), "PNG"), CSize(3, 9), QColor(0, 0, 255), false},
      {"one-frame gif", GifBuilder(6, 4).loop().frame({.width = 6, .height = 4, .colour = 2}).trailer(), CSize(6, 4),
       kPalette[2], true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_control.OpenMemory(c.data));
    // A GIF with one frame counts as a still picture even with a looping block: the frame count is
    // 0, Play answers TRUE and no timer starts.
    EXPECT_EQ(m_control.FrameCount(), 0u);
    EXPECT_EQ(bool(m_control.IsGif()), c.gif);
    EXPECT_EQ(m_control.PictureSize(), c.size);
    EXPECT_TRUE(m_control.Play());
    EXPECT_FALSE(m_control.IsPlaying());
    EXPECT_EQ(m_timers->runningCount(), 0u);
    // The bottom-right pixel has the colour only if the canvas reaches the picture's full size.
    EXPECT_EQ(at(c.size.cx - 1, c.size.cy - 1), c.colour);
  }
}

TEST_F(AnimGifCtrlTest, UnusableDataPreparesNothing) {
  QByteArray truncated = RedGreenBlue();
  // Header and palette take 13 + 12 = 25 bytes, so 30 cuts inside the looping block, before the
  // first frame.
  truncated.truncate(30);
  // The third entry gives its length because the zero bytes would otherwise end the literal early.
  const QByteArray cases[] = {QByteArray(), QByteArray("GIF89a"), QByteArray("GIF89a\x04\x00\x04\x00\x00\x00\x00X", 14),
                              truncated, QByteArray("plain text, not a picture")};
  for (const QByteArray& data : cases) {
    EXPECT_FALSE(m_control.OpenMemory(data)) << data.toHex().toStdString();
    EXPECT_FALSE(m_control.IsPrepared());
    EXPECT_FALSE(m_control.Play());
  }
  EXPECT_FALSE(m_control.OpenFile(u"/nonexistent/logining.gif"_s));
  CAnimGifCtrl windowless;
  EXPECT_FALSE(windowless.OpenMemory(RedGreenBlue()));
}

// A GIF of `frames` frames, each covering the whole screen with one pixel's worth of data:
// a few bytes per frame however large the screen is.
QByteArray SparseGif(int width, int height, std::size_t frames) {
  QByteArray frame("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms
  frame.append(",\0\0\0\0", 5);
  for (const int side : {width, height}) {
    frame.append(char(side & 0xFF));
    frame.append(char(side >> 8));
  }
  // Codes are 3 bits wide, packed from the low end: 0x014C holds 4, then 1, then 5. The data ends
  // after one pixel, which keeps a frame at 23 bytes.
  frame.append("\x00\x02\x02\x4C\x01\x00", 6);  // codes: clear, colour 1, end
  GifBuilder builder(width, height);
  for (std::size_t i = 0; i < frames; ++i) builder.raw(frame);
  return builder.trailer();
}

TEST_F(AnimGifCtrlTest, OversizedAnimationsAreRefusedBeforeDecoding) {
  constexpr int kSide = CAnimGifCtrl::kMaxScreenSide;
  constexpr std::size_t kFrames = CAnimGifCtrl::kMaxFrames;
  struct Case {
    const char* name;
    int width;
    int height;
    std::size_t frames;
    bool opens;
  };
  const Case cases[] = {
      {"most frames allowed", 4, 4, kFrames, true},
      {"one frame too many", 4, 4, kFrames + 1, false},
      {"screen too wide", kSide + 1, 1, 2, false},
      {"screen too high", 1, kSide + 1, 2, false},
      {"largest screen, few frames", kSide, kSide, 2, true},
      {"frames decoding to too many bytes", 2000, 2000, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last row claims 2000 × 2000 × 20 = 80 million pixels in 460 bytes of frames, so the
    // refusal has to go by the sizes claimed, not by the length of the data.
    const QByteArray gif = SparseGif(c.width, c.height, c.frames);
    EXPECT_EQ(bool(m_control.OpenMemory(gif)), c.opens);
    EXPECT_EQ(bool(m_control.IsPrepared()), c.opens);
    // A refused picture also drops the one before it: the second row follows a row that opened.
    EXPECT_EQ(m_control.FrameCount(), c.opens ? c.frames : 0u);
  }
}

TEST_F(AnimGifCtrlTest, CloseEmptiesTheControlAndAFileOpensAgain) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"logining.gif"_s);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RedGreenBlue());
  }
  ASSERT_TRUE(m_control.OpenFile(path));
  (void)m_control.Play();
  m_timers->advance(100);
  // Closing in the middle of playing has to end the timer too, and to reset the frame number and
  // the background colour, which is white without a picture.
  m_control.Close();
  EXPECT_FALSE(m_control.IsPrepared());
  EXPECT_FALSE(m_control.IsPlaying());
  EXPECT_TRUE(m_control.Canvas().isNull());
  EXPECT_EQ(m_control.CurrentFrame(), 0u);
  EXPECT_EQ(m_control.BackgroundColor(), COLORREF(0xFFFFFF));
  EXPECT_EQ(m_timers->runningCount(), 0u);
  m_control.UpdateWindow();  // paints nothing, reads nothing

  ASSERT_TRUE(m_control.OpenFile(path));
  (void)m_control.Play();
  EXPECT_EQ(at(0, 0), kPalette[1]);
  m_timers->advance(100);
  EXPECT_EQ(m_control.CurrentFrame(), 1u);
}

TEST_F(AnimGifCtrlTest, DestroyingThePlayingControlEndsTheAnimation) {
  ASSERT_TRUE(m_control.OpenMemory(RedGreenBlue()));
  (void)m_control.Play();
  EXPECT_TRUE(m_control.DestroyWindow());
  EXPECT_FALSE(m_control.IsPlaying());
  EXPECT_EQ(m_timers->runningCount(), 0u);
  // A timer left behind would fire here, for a window that is gone.
  m_timers->advance(1000);

  auto playing = std::make_unique<CAnimGifCtrl>();
  ASSERT_TRUE(playing->Create(WS_CHILD, CRect(0, 0, 4, 4), &m_parent, 78));
  ASSERT_TRUE(playing->OpenMemory(RedGreenBlue()));
  (void)playing->Play();
  // Deletes the control without a DestroyWindow first, so its destructor has to end the timer.
  playing.reset();
  EXPECT_EQ(m_timers->runningCount(), 0u);
  m_timers->advance(1000);
}

TEST_F(AnimGifCtrlTest, AClickTellsTheParentAndTheCursorIsLeftAlone) {
  (void)m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ASSERT_EQ(m_parent.messages.size(), 1u);
  // The high word holds notification code 0, the one a button sends for a click, and lParam names
  // the sender.
  EXPECT_EQ(m_parent.messages[0].wParam, WPARAM(MAKEWPARAM(kControlId, 0)));
  EXPECT_EQ(HWND(m_parent.messages[0].lParam), m_control.GetSafeHwnd());
  EXPECT_EQ(m_control.SendMessage(WM_SETCURSOR, WPARAM(m_control.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            FALSE);
}

}  // namespace
