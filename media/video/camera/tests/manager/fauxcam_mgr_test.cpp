#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include "../../../capture/tests/support/pattern_frame_source.h"
#include "camera/fauxcam_mgr.h"
#include "camera/video_window.h"
#include "camera/window_background.h"
#include "camera/zoom_window.h"
#include "capture/rgb555_frame.h"
#include "capture/virtual_camera.h"
#include "picture/image_format.h"
#include "picture/picture_painter.h"
#include "port/bstr.h"
#include "port/ui/wnd.h"
#include "testing/stubs/fake_clipvault.h"

namespace fauxcam {
namespace {

using testing_stubs::FakeClipvault;

// The lecture window: records the messages the manager sends it.
class ZoomWatchingLectureWindow final : public CWnd {
 public:
  ZoomWatchingLectureWindow() {
    EXPECT_TRUE(CreateEx(0, QString(), QString(), WS_POPUP, RECT{0, 0, 600, 450}, nullptr, 0));
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Other messages are left out, so a test can compare the whole list with the zoom messages it
    // expects.
    if (message == kMsgZoomClosed) messages.emplace_back(message, int(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<UINT, int>> messages;
};

// A raw frame of 16 bits a pixel, as the capture side delivers it: 394x248 makes 195424 bytes and
// 504x376 makes 379008.
std::vector<BYTE> Frame(PictureSize size, int shade = 120) {
  std::vector<BYTE> frame;
  ToRgb555BottomUp(fauxcam_testing::PatternFrameSource::Pattern(size.width, size.height, shade), frame);
  return frame;
}

// Turns a raw frame into what a listener receives, for use with OnRecvImage.
std::vector<BYTE> Compressed(const std::vector<BYTE>& raw) {
  std::vector<BYTE> image;
  int error = 0;
  EXPECT_TRUE(CompressImage(raw, image, error));
  return image;
}

class FauxcamMgrTest : public ::testing::Test {
 protected:
  // By default the camera has no frame source, which is how the tests get a machine without the
  // virtual camera.
  explicit FauxcamMgrTest(std::shared_ptr<VirtualCamera> camera = std::make_shared<VirtualCamera>(nullptr))
      : camera(std::move(camera)) {}
  // Runs before any member is destroyed, so the parent window, the recorder and the camera still
  // exist while the video closes.
  void TearDown() override { manager->CloseVideo(); }

  // A teacher value other than 0 makes the teacher's window and 0 a listener's. A failed assertion
  // here leaves this helper only, not the calling test.
  void Create(LONG teacher) {
    HWND window = nullptr;
    manager->CreateVideoWnd(parent.GetSafeHwnd(), &window, BStr(u"127.0.0.1").get(), 1, 5001, teacher, 10, 11);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(manager->VideoWindow(), nullptr);
  }
  // Pictures reach the recorder only after both steps: the video started and recording switched
  // on.
  void Record() {
    manager->StartVideo();
    manager->SetRecording(1);
  }
  LONG Mode() {
    LONG mode = 0;
    manager->GetSizeMode(&mode);
    return mode;
  }

  // The order of these members matters: the manager's initialiser uses the recorder and the
  // camera, so they come before it, and as the last member it is destroyed first.
  ComPtr<FakeClipvault> recorder = FakeClipvault::Make();
  ZoomWatchingLectureWindow parent;
  std::shared_ptr<VirtualCamera> camera;
  ComPtr<CFauxcamMgr> manager = CFauxcamMgr::Make(
      [this](REFIID riid, void** out) -> HRESULT {
        // The recorder is the one service on offer; a request for another, such as the video
        // service, gets E_NOINTERFACE.
        if (riid == uuidof<IClipvaultMgr>()) return recorder->QueryInterface(riid, out);
        return E_NOINTERFACE;
      },
      camera);
};

// The same fixture with a camera that has a source of pattern frames, for tests in which the
// camera must load.
class FauxcamMgrCameraTest : public FauxcamMgrTest {
 protected:
  FauxcamMgrCameraTest()
      : FauxcamMgrTest(std::make_shared<VirtualCamera>(std::make_shared<fauxcam_testing::PatternFrameSource>())) {}
};

TEST_F(FauxcamMgrTest, SizeModeFollowsTheWidth) {
  Create(0);
  EXPECT_EQ(Mode(), 1);
  const struct {
    LONG mode, width, height, expected;
  } cases[] = {{2, 395, 376, 2}, {1, 394, 248, 1}, {3, 504, 376, 2}, {2, 100, 100, 1}};
  for (const auto& c : cases) {
    manager->SetSizeMode(c.mode, c.width, c.height);
    EXPECT_EQ(Mode(), c.expected) << c.width;
  }
}

TEST_F(FauxcamMgrCameraTest, TeacherWindowSetsTheCameraToTheSmallSize) {
  // Set to the large size beforehand, so that the small size found later can only come from
  // creating the teacher's window.
  camera->SetCatchRect(504, 376);
  Create(1);
  EXPECT_EQ(Mode(), 1);
  const CatchSettings settings = camera->Settings();
  EXPECT_EQ(settings.width, 394);
  EXPECT_EQ(settings.height, 248);
  manager->SetCaptureSize(2, 504, 376);
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(camera->Settings().width, 504);
}

TEST_F(FauxcamMgrTest, WithoutTheVirtualCameraTheTeacherStartsNothing) {
  Create(1);
  // The change of size is refused as a whole: with no camera to set, the mode stays 1 too.
  manager->SetCaptureSize(2, 504, 376);
  EXPECT_EQ(Mode(), 1);
  manager->StartVideo();
  CDlgVirualVideo& window = *manager->VideoWindow();
  EXPECT_TRUE(window.CameraMissing());
  EXPECT_FALSE(window.IsVideoOn());
  EXPECT_FALSE(window.Capture().IsRunning());
}

TEST_F(FauxcamMgrTest, RecordedPictureHasTheModesSize) {
  Create(0);
  Record();
  const std::vector<BYTE> large = Frame(kLargePicture);
  manager->OnRecordImage(2, large.data(), 0);
  // The call takes no length, so the mode alone decides how many bytes are read. The large buffer
  // is long enough for both modes, and the second picture comes out as 394 x 248 x 2 = 195424
  // bytes.
  manager->OnRecordImage(1, large.data(), 0);
  const auto pictures = recorder->pictures();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(std::tie(pictures[0].width, pictures[0].height, pictures[0].bitsPerPixel), std::tuple(504, 376, 16));
  EXPECT_EQ(pictures[0].bytes.size(), 379008u);
  EXPECT_EQ(std::tie(pictures[1].width, pictures[1].height), std::tuple(394, 248));
  EXPECT_EQ(pictures[1].bytes.size(), 195424u);

  // Two ways to stop recording: the first picture comes while recording is off, the second after
  // StopVideo although recording was switched on again. The count stays at 2.
  manager->SetRecording(0);
  manager->OnRecordImage(1, large.data(), 0);
  manager->SetRecording(1);
  manager->StopVideo();
  manager->OnRecordImage(1, large.data(), 0);
  EXPECT_EQ(recorder->pictures().size(), 2u);
}

TEST_F(FauxcamMgrTest, OnlyPicturesOfTheModesSizeAreShownAndRecorded) {
  Create(0);
  Record();
  const std::vector<BYTE> small = Frame(kSmallPicture);
  const std::vector<BYTE> large = Frame(kLargePicture);
  // Four inputs that must leave no trace in mode 1: the UnchangedImage bytes, a valid image of the
  // large size, a raw frame of the large size and bytes that are no image.
  manager->OnRecvImage(UnchangedImage().data(), DWORD(UnchangedImage().size()));
  const std::vector<BYTE> wrongSize = Compressed(large);
  manager->OnRecvImage(wrongSize.data(), DWORD(wrongSize.size()));
  manager->OnLocalImage(large.data(), DWORD(large.size()));
  const std::vector<BYTE> garbage{1, 2, 3};
  manager->OnRecvImage(garbage.data(), DWORD(garbage.size()));
  EXPECT_TRUE(recorder->pictures().empty());

  const std::vector<BYTE> image = Compressed(small);
  manager->OnRecvImage(image.data(), DWORD(image.size()));
  manager->OnLocalImage(small.data(), DWORD(small.size()));
  const auto pictures = recorder->pictures();
  ASSERT_EQ(pictures.size(), 2u);
  // The received image has to come back byte for byte, so compressing and reading back lose
  // nothing.
  EXPECT_EQ(pictures[0].bytes, small);
  EXPECT_EQ(pictures[1].bytes, small);
}

TEST_F(FauxcamMgrTest, ImageFromAnotherThreadArrivesOnTheMainThread) {
  Create(0);
  Record();
  const std::vector<BYTE> image = Compressed(Frame(kSmallPicture));
  // The join proves that the call has returned, yet nothing is recorded: the image waits for the
  // main thread's event loop.
  std::thread([&] { manager->OnRecvImage(image.data(), DWORD(image.size())); }).join();
  EXPECT_TRUE(recorder->pictures().empty());
  // Bounded at 100 rounds, so a picture that never arrives fails the test instead of hanging it.
  for (int i = 0; i < 100 && recorder->pictures().empty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(recorder->pictures().size(), 1u);
}

TEST_F(FauxcamMgrTest, VideoWindowDrawsThePictureCentredOnTheBackground) {
  Create(0);
  CDlgVirualVideo& window = *manager->VideoWindow();
  window.MoveWindow(0, 0, 600, 400);
  const std::vector<BYTE> image = Compressed(Frame(kSmallPicture, 20));
  manager->OnRecvImage(image.data(), DWORD(image.size()));
  const QImage shown = window.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect rect = window.VideoRect();
  // Centred in 600x400: (600 - 394) / 2 = 103 and (400 - 248) / 2 = 76.
  EXPECT_EQ(rect, QRect(103, 76, 394, 248));
  EXPECT_EQ(shown.pixel(5, 5), VideoBackground().rgb());
  EXPECT_EQ(shown.pixel(rect.right() + 3, rect.center().y()), VideoBackground().rgb());
  const QRgb topLeft = shown.pixel(rect.topLeft());
  EXPECT_EQ(qRed(topLeft), 0);
  EXPECT_GT(qBlue(topLeft), 150);
}

TEST(WindowBackground, CornersKeepTheirSizeAndTheRestStretches) {
  QTemporaryDir folder;
  const struct {
    const char* name;
    QSize size;
    QColor colour;
  } pieces[] = {{"LT", {3, 2}, Qt::red},    {"T", {1, 2}, Qt::green}, {"RT", {3, 2}, Qt::blue},
                {"L", {3, 1}, Qt::cyan},    {"C", {1, 1}, Qt::white}, {"R", {3, 1}, Qt::magenta},
                {"LB", {3, 2}, Qt::yellow}, {"B", {1, 2}, Qt::gray},  {"RB", {3, 2}, Qt::darkRed}};
  for (const auto& piece : pieces) {
    QImage image(piece.size, QImage::Format_RGB32);
    image.fill(piece.colour);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("WndBackground%1.bmp").arg(QLatin1String(piece.name)))));
  }
  QImage canvas(40, 30, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    // The inner block ends the painter before the canvas is read.
    QPainter painter(&canvas);
    // The slash is needed because the folder is joined directly to the file names.
    WindowBackground(folder.path() + QLatin1Char('/')).Paint(painter, canvas.rect());
  }
  // The borders take 3 columns and 2 rows, so the points test the seams: 2,1 is the last pixel of
  // the top left corner, 37,15 the first column of the right edge and 20,28 the first row of the
  // bottom edge.
  const struct {
    QPoint at;
    QColor colour;
  } expected[] = {{{0, 0}, Qt::red},    {{2, 1}, Qt::red},      {{20, 0}, Qt::green},    {{39, 1}, Qt::blue},
                  {{0, 15}, Qt::cyan},  {{20, 15}, Qt::white},  {{37, 15}, Qt::magenta}, {{0, 29}, Qt::yellow},
                  {{20, 28}, Qt::gray}, {{39, 29}, Qt::darkRed}};
  for (const auto& e : expected) EXPECT_EQ(canvas.pixel(e.at), e.colour.rgb()) << e.at.x() << ',' << e.at.y();
}

TEST_F(FauxcamMgrTest, ZoomTakesThePicturesAndOnlyCloseZoomTellsTheLectureWindow) {
  Create(0);
  Record();
  manager->OpenZoom();
  ASSERT_NE(manager->ZoomWindow(), nullptr);
  LONG zoomed = 0;
  manager->IsZoomed(&zoomed);
  EXPECT_EQ(zoomed, 1);
  manager->SetSizeMode(2, 504, 376);
  EXPECT_EQ(manager->ZoomWindow()->Mode(), 2);
  const std::vector<BYTE> large = Frame(kLargePicture);
  manager->OnLocalImage(large.data(), DWORD(large.size()));
  // The video window is open as well, but one frame must be recorded once, not once for each
  // window.
  ASSERT_EQ(recorder->pictures().size(), 1u);

  // ZoomClosed drops the window silently; CloseZoom below does the same and also sends the
  // message, whose value 2 equals the mode set above.
  manager->ZoomClosed();
  EXPECT_EQ(manager->ZoomWindow(), nullptr);
  EXPECT_TRUE(parent.messages.empty());
  manager->OpenZoom();
  manager->CloseZoom();
  manager->IsZoomed(&zoomed);
  EXPECT_EQ(zoomed, 0);
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0], std::pair(kMsgZoomClosed, 2));
}

TEST_F(FauxcamMgrTest, ZoomWindowKeepsItsMinimumSize) {
  Create(0);
  manager->OpenZoom();
  CDlgVirtualZoom& zoom = *manager->ZoomWindow();
  const QSize start = zoom.Widget()->size();
  EXPECT_EQ(start, QSize(400, 286));
  // Asks for less than the minimum in both directions; the widget must stop at 260x240.
  zoom.Widget()->resize(100, 100);
  EXPECT_EQ(zoom.Widget()->size(), QSize(260, 240));
}

TEST_F(FauxcamMgrTest, ZoomButtonsRestoreTheSizeToggleTopmostAndClose) {
  Create(0);
  manager->OpenZoom();
  CDlgVirtualZoom& zoom = *manager->ZoomWindow();
  // The bare id works as a click because the high word is then 0, the value of BN_CLICKED.
  const auto click = [&](UINT id) { zoom.SendMessage(WM_COMMAND, WPARAM(id), 0); };
  zoom.Widget()->resize(700, 500);
  click(CDlgVirtualZoom::kRestoreButton);
  EXPECT_EQ(zoom.Widget()->size(), QSize(400, 286));

  // Minimise's right edge 11 pixels in, close 35 to its left.
  CRect minimise, close;
  zoom.Button(CDlgVirtualZoom::kMinimiseButton).GetWindowRect(&minimise);
  zoom.Button(CDlgVirtualZoom::kCloseButton).GetWindowRect(&close);
  EXPECT_EQ(minimise.top - close.top, 0);
  EXPECT_EQ(minimise.left - close.left, 35);

  click(CDlgVirtualZoom::kTopmostButton);
  EXPECT_TRUE(zoom.IsTopmost());
  click(CDlgVirtualZoom::kTopmostButton);
  EXPECT_FALSE(zoom.IsTopmost());

  click(CDlgVirtualZoom::kCloseButton);
  // Closing is posted, so the window outlives the click until the event loop has run.
  for (int i = 0; i < 100 && manager->ZoomWindow(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(manager->ZoomWindow(), nullptr);
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].first, kMsgZoomClosed);
}

TEST_F(FauxcamMgrTest, StopPreviewWhileVideoIsOffKeepsTheRecorder) {
  Create(0);
  Record();
  // Must leave the recording begun by Record in force, so the picture sent afterwards still
  // arrives.
  manager->StopPreview(0);
  const std::vector<BYTE> small = Frame(kSmallPicture);
  manager->OnRecordImage(1, small.data(), 0);
  EXPECT_EQ(recorder->pictures().size(), 1u);
}

}  // namespace
}  // namespace fauxcam
