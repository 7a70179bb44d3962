/*
 * Tests the capture from the camera's source to the frame target with made-up pictures, so no
 * screen is needed. Each capture test builds a camera on a source, starts a CVideoCapture towards
 * a RecordingTarget and waits in runUntil, because the frames come from a worker thread. They
 * check the size, content and thread of the frames, and that StopCapture ends the worker and the
 * deliveries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QImage>

#include "../support/pattern_frame_source.h"
#include "capture/capture_stop.h"
#include "capture/rgb555_frame.h"
#include "capture/video_capture.h"
#include "capture/video_frame_target.h"
#include "capture/virtual_camera.h"
#include "testing/event_loop.h"

using fauxcam::CVideoCapture;
using fauxcam::VirtualCamera;
using fauxcam_testing::PatternFrameSource;
using testing_support::runUntil;

namespace {

// Keeps a copy of each frame for the test to compare. The worker writes while the test polls, so
// the frames and the thread flag are read and written under the mutex.
class RecordingTarget final : public fauxcam::VideoFrameTarget {
 public:
  void OnFrame(double, BYTE* bytes, long length) override {
    std::lock_guard lock(m_mutex);
    m_frames.emplace_back(bytes, bytes + length);
    // Sticks once set: a single frame on the main thread is enough to make OnMainThread true.
    m_onMainThread = m_onMainThread || std::this_thread::get_id() == m_mainThread;
    // Thrown only after the frame is stored, so Count still grows and shows whether the capture
    // goes on after a failure.
    if (m_throws) throw std::runtime_error("the target failed");
  }
  std::size_t Count() const {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
  }
  std::vector<std::vector<BYTE>> Frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
  }
  bool OnMainThread() const {
    std::lock_guard lock(m_mutex);
    return m_onMainThread;
  }
  void Throw() { m_throws = true; }

 private:
  mutable std::mutex m_mutex;
  // Taken when the target is built, so a target must be created on the test's main thread.
  const std::thread::id m_mainThread = std::this_thread::get_id();
  std::vector<std::vector<BYTE>> m_frames;
  bool m_onMainThread = false;
  // Atomic because the worker reads it while Throw sets it without the mutex.
  std::atomic<bool> m_throws{false};
};

// A source whose grab waits until the capture is stopped, as the screen grab waits for the
// main thread.
class StopWaitingSource final : public fauxcam::FrameSource {
 public:
  bool Grab(const fauxcam::CatchSettings&, const std::shared_ptr<fauxcam::CaptureStop>& stop,
            std::vector<BYTE>&) override {
    waiting = true;
    // The condition is never true, so only the stop can end this wait.
    if (stop->WaitUntil([] { return false; })) return true;
    sawStop = true;
    return false;
  }
  std::atomic<bool> waiting{false};
  std::atomic<bool> sawStop{false};
};

class VideoCaptureTest : public ::testing::Test {
 protected:
  LONG Start(CVideoCapture& capture, RecordingTarget& target) {
    return capture.StartCapture(capture.FindVirtualCamera(), nullptr, 0, 0, 394, 248, &target);
  }
};

TEST(Rgb555Frame, RowsGoBottomUpWithoutPadding) {
  // Three pixels make rows of 6 bytes, which is no multiple of four: a row padded to four bytes
  // would show in the result.
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(2, 0, qRgb(0, 0, 255));
  picture.setPixel(0, 1, qRgb(255, 255, 255));
  picture.setPixel(1, 1, qRgb(0, 0, 0));
  // Each channel keeps its upper five bits: 8, 16, 24 become 1, 2, 3, and 1 << 10 | 2 << 5 | 3 is
  // 0x0443, stored as 0x43, 0x04.
  picture.setPixel(2, 1, qRgb(8, 16, 24));
  std::vector<BYTE> frame;
  fauxcam::ToRgb555BottomUp(picture, frame);
  // Little-endian 0RRRRRGGGGGBBBBB: the bottom row first.
  const std::vector<BYTE> expected{0xFF, 0x7F, 0x00, 0x00, 0x43, 0x04, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00};
  EXPECT_EQ(frame, expected);
}

TEST_F(VideoCaptureTest, WithoutASourceThereIsNoCamera) {
  // The explicit null counts as the fixed source, so the result does not depend on whether the
  // machine has a screen.
  const auto camera = std::make_shared<VirtualCamera>(nullptr);
  EXPECT_FALSE(camera->Load());
  CVideoCapture capture(camera);
  EXPECT_EQ(capture.FindVirtualCamera(), -1);
  RecordingTarget target;
  for (const int device : {0, -1}) {
    EXPECT_EQ(capture.StartCapture(device, nullptr, 0, 0, 394, 248, &target), 1) << device;
    EXPECT_FALSE(capture.IsRunning());
  }
}

TEST_F(VideoCaptureTest, FramesOfTheSetSizeReachTheTargetOnTheWorker) {
  struct Case {
    const char* name;
    int catchWidth;
    int catchHeight;
    bool captureFormat;
    int width;
    int height;
    std::size_t bytes;
  };
  // The sizes are width * height * 2: 394 * 248 * 2 = 195,424 and 504 * 376 * 2 = 379,008. The
  // last case shows the capture format replacing the catch size set before it.
  const Case cases[] = {
      {"the small region", 394, 248, false, 394, 248, 195'424},
      {"the large region", 504, 376, false, 504, 376, 379'008},
      {"the capture format", 394, 248, true, 504, 376, 379'008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto camera = std::make_shared<VirtualCamera>(std::make_shared<PatternFrameSource>());
    ASSERT_TRUE(camera->Load());
    camera->SetCatchRect(c.catchWidth, c.catchHeight);
    CVideoCapture capture(camera);
    if (c.captureFormat) capture.SetCaptureFormat();
    ASSERT_EQ(capture.FindVirtualCamera(), 0);
    RecordingTarget target;
    ASSERT_EQ(Start(capture, target), 0);
    EXPECT_TRUE(capture.IsRunning());
    ASSERT_TRUE(runUntil([&] { return target.Count() >= 2; }));
    capture.StopCapture();

    const auto frames = target.Frames();
    for (const auto& frame : frames) EXPECT_EQ(frame.size(), c.bytes);
    std::vector<BYTE> first;
    // The source numbers its grabs from 0, so the first frame delivered must be picture 0.
    fauxcam::ToRgb555BottomUp(PatternFrameSource::Pattern(c.width, c.height, 0), first);
    EXPECT_EQ(frames[0], first);
    // Pictures differ only in blue, by 8 per frame, the smallest step that survives the cut to
    // five bits.
    EXPECT_NE(frames[0], frames[1]) << "each frame is a new picture";
    EXPECT_FALSE(target.OnMainThread());
  }
}

TEST_F(VideoCaptureTest, StoppingEndsTheWorkerEvenWhileItWaitsForAPicture) {
  const auto source = std::make_shared<StopWaitingSource>();
  CVideoCapture capture(std::make_shared<VirtualCamera>(source));
  RecordingTarget target;
  ASSERT_EQ(Start(capture, target), 0);
  // Waits until the worker is inside Grab; otherwise the stop could come before there is a wait to
  // break off.
  ASSERT_TRUE(runUntil([&] { return source->waiting.load(); }));
  capture.StopCapture();
  EXPECT_TRUE(source->sawStop);
  EXPECT_FALSE(capture.IsRunning());
  EXPECT_EQ(target.Count(), 0u);
}

TEST_F(VideoCaptureTest, NoFrameFollowsTheStop) {
  CVideoCapture capture(std::make_shared<VirtualCamera>(std::make_shared<PatternFrameSource>()));
  RecordingTarget target;
  target.Throw();  // a failing target does not end the capture
  ASSERT_EQ(Start(capture, target), 0);
  ASSERT_TRUE(runUntil([&] { return target.Count() >= 2; }));
  capture.StopCapture();
  // Counted after StopCapture has returned, so a frame still being delivered during the stop is
  // included.
  const std::size_t delivered = target.Count();
  testing_support::runFor(600);  // three frame intervals
  EXPECT_EQ(target.Count(), delivered);
}

}  // namespace
