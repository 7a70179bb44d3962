// The region dialog run through SelectRegion: confirming sets the camera to the picked window
// at 504x376, stores mode 3 as the main window's video size, switches the video window to
// mode 2, tells the lecture window (2032) and, for the room's administrators, the room. On a
// real X server (Xvfb, QT_QPA_PLATFORM=xcb) a window picked with the finder is what the
// camera then captures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "../../../capture/tests/support/pattern_frame_source.h"
#include "camera/fauxcam_mgr.h"
#include "camera/region_dialog.h"
#include "camera/video_window.h"
#include "capture/video_capture.h"
#include "capture/video_frame_target.h"
#include "capture/virtual_camera.h"
#include "interfaces/video_center.h"
#include "port/bstr.h"
#include "port/ui/combo_box.h"
#include "port/ui/wnd.h"
#include "testing/event_loop.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/group_stubs.h"
#include "testing/stubs/homedeck_setting_stubs.h"

namespace fauxcam {
namespace {

using testing_support::runUntil;

// Takes the lecture window's place as the video window's parent. It notes the mode carried in
// wParam of each kMsgRegionChosen and then hands the message on to CWnd, so normal window handling
// goes on unchanged.
class RegionWatchingLectureWindow final : public CWnd {
 public:
  RegionWatchingLectureWindow() {
    // EXPECT rather than ASSERT: a fatal assertion returns from its function, which a constructor
    // doesn't allow. A failed creation is recorded and construction goes on.
    EXPECT_TRUE(CreateEx(0, QString(), QString(), WS_POPUP, RECT{0, 0, 600, 450}, nullptr, 0));
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgRegionChosen) regionModes.push_back(int(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> regionModes;
};

// The main window's setting as the manager sees it. Sizes are kept in call order with repeats, so
// a comparison with the whole list also catches a size stored twice.
class VideoSizeSetting final
    : public ComObject<VideoSizeSetting, SingleThreadCount, testing_stubs::HomedeckSettingStub> {
 public:
  HRESULT SetVideoWindowSize(DWORD size) override {
    sizes.push_back(size);
    return S_OK;
  }
  std::vector<DWORD> sizes;

 private:
  // The destructor is private, so the object can't live on the stack or be deleted directly; the
  // friendship lets the reference-counting base reach it.
  friend class ComObject<VideoSizeSetting, SingleThreadCount, testing_stubs::HomedeckSettingStub>;
  ~VideoSizeSetting() override = default;
};

// The lecture room's group: the own role, and the size announcements made to its rooms.
class RoomGroup final : public ComObject<RoomGroup, SingleThreadCount, testing_stubs::GroupStub> {
 public:
  HRESULT GetSelfRole(BOOL* isAdmin, BOOL* isOwner) override {
    *isAdmin = admin;
    *isOwner = FALSE;
    return S_OK;
  }
  // Each call becomes one row of room, mode, width and height, widened to DWORD so that rows
  // compare as plain vectors. The callback is ignored, so the caller gets no answer through it.
  HRESULT VideoSizeNotify(DWORD room, BYTE mode, WORD width, WORD height, IGroupRequestCallback*) override {
    announced.push_back({room, mode, width, height});
    return S_OK;
  }
  // Read at each GetSelfRole call, so a test can change the role between two runs of the dialog.
  BOOL admin = FALSE;
  std::vector<std::vector<DWORD>> announced;

 private:
  friend class ComObject<RoomGroup, SingleThreadCount, testing_stubs::GroupStub>;
  ~RoomGroup() override = default;
};

// A video center that counts ClearImages. Apart from DisConnect, which succeeds, the other calls
// answer E_NOTIMPL.
class ImageClearing final : public ComObject<ImageClearing, SingleThreadCount, DispatchStub<IVideoCenter>> {
 public:
  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return S_OK; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvPacket(WORD, IBaseData*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT PushImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ClearImages() override {
    ++clears;
    return S_OK;
  }
  int clears = 0;

 private:
  friend class ComObject<ImageClearing, SingleThreadCount, DispatchStub<IVideoCenter>>;
  ~ImageClearing() override = default;
};

// The room and the sub-room differ on purpose: the group is looked up by 10, while size
// announcements are expected to carry 11.
constexpr DWORD kRoom = 10;
constexpr DWORD kSubRoom = 11;

class RegionDialogTest : public ::testing::Test {
 protected:
  // The manager's camera takes test pictures unless another is given.
  explicit RegionDialogTest(std::shared_ptr<VirtualCamera> camera = std::make_shared<VirtualCamera>(
                                std::make_shared<fauxcam_testing::PatternFrameSource>()))
      : camera(std::move(camera)) {}

  void SetUp() override {
    // Just kRoom leads to the group; another number yields null, so a lookup with the sub-room's
    // number would find nothing and the administrator case would see no announcement.
    groups->makeGroup = [this](DWORD number) { return number == kRoom ? ComPtr<IGroup>(group) : ComPtr<IGroup>(); };
    HWND window = nullptr;
    manager->CreateVideoWnd(parent.GetSafeHwnd(), &window, BStr(u"127.0.0.1").get(), 1, 5001, 1, kRoom, kSubRoom);
    ASSERT_NE(manager->VideoWindow(), nullptr);
    // A new video window starts at the small size, in the main window's setting too.
    EXPECT_EQ(settings->sizes, std::vector<DWORD>{1});
    // Drops the size stored while the window was created, so the tests see just what SelectRegion
    // stores.
    settings->sizes.clear();
  }
  // Closes the video while the parent window and the fake services still exist; the members are
  // destroyed after this.
  void TearDown() override { manager->CloseVideo(); }

  // Runs SelectRegion while `steps` works the dialog; true when the dialog was there.
  bool SelectRegion(const std::function<void(CDlgVirualVideoSetting&)>& steps) {
    bool shown = false;
    // SelectRegion doesn't return while the modal dialog is open, so the steps are queued
    // beforehand and run inside the dialog's own event loop. They have to end the dialog with OK
    // or Cancel, or SelectRegion would not come back. Without a modal dialog of the expected type,
    // `shown` stays false and the steps are not run.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CDlgVirualVideoSetting*>(port::ui::WindowOf(QApplication::activeModalWidget()));
      if (!dialog) return;
      shown = true;
      steps(*dialog);
    });
    manager->SelectRegion();
    return shown;
  }
  // Packs the control's id into the low word and the notification code into the high word of
  // wParam, as WM_COMMAND expects. SendMessage is synchronous, so the effect can be checked as
  // soon as this returns.
  static void Command(CDlgVirualVideoSetting& dialog, UINT id, WORD code = BN_CLICKED) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
  }

  // Presses `button` in the dialog (cancelling after, when it stays open).
  void ExpectNothingChangesAfter(UINT button, bool staysOpen) {
    bool stayedOpen = false;
    ASSERT_TRUE(SelectRegion([&](CDlgVirualVideoSetting& dialog) {
      Command(dialog, button);
      // Read before the cancel below, which would hide the difference between a button that closed
      // the dialog and one that left it open.
      stayedOpen = dialog.IsWindowVisible();
      if (stayedOpen) Command(dialog, CDlgVirualVideoSetting::kCancel);
    }));
    EXPECT_EQ(stayedOpen, staysOpen);
    EXPECT_TRUE(settings->sizes.empty());
    // Mode 1 is the small size SetUp started with. The checks cover each effect a confirmed region
    // has: stored size, window mode, lecture window message and cleared images.
    EXPECT_EQ(manager->VideoWindow()->Mode(), 1);
    EXPECT_TRUE(parent.regionModes.empty());
    EXPECT_EQ(center->clears, 0);
  }

  RegionWatchingLectureWindow parent;
  ComPtr<VideoSizeSetting> settings = VideoSizeSetting::Make();
  ComPtr<RoomGroup> group = RoomGroup::Make();
  ComPtr<testing_stubs::FakeGroupMgr> groups = testing_stubs::FakeGroupMgr::Make();
  ComPtr<ImageClearing> center = ImageClearing::Make();
  std::shared_ptr<VirtualCamera> camera;
  // Declared last for two reasons. Its initializer uses the `camera` member, already filled from
  // the constructor's argument, and it is destroyed first, while the services its lookup reaches
  // through `this` still exist.
  ComPtr<CFauxcamMgr> manager = CFauxcamMgr::Make(
      [this](REFIID riid, void** out) -> HRESULT {
        if (riid == uuidof<IHomedeckSetting>()) return settings->QueryInterface(riid, out);
        if (riid == uuidof<IGroupMgr>()) return groups->QueryInterface(riid, out);
        if (riid == uuidof<IVideoCenter>()) return center->QueryInterface(riid, out);
        return E_NOINTERFACE;
      },
      camera);
};

// Gives the camera a null frame source, so that OK has no camera to set.
class RegionDialogWithoutCameraTest : public RegionDialogTest {
 protected:
  RegionDialogWithoutCameraTest() : RegionDialogTest(std::make_shared<VirtualCamera>(nullptr)) {}
};

// Gives no source at all, which leaves the choice to the camera itself instead of the test
// pattern.
class RegionDialogOnScreenTest : public RegionDialogTest {
 protected:
  RegionDialogOnScreenTest() : RegionDialogTest(std::make_shared<VirtualCamera>()) {}
};

TEST_F(RegionDialogTest, ConfirmingSetsTheLargeRegionAndTellsTheRoom) {
  // Both roles go through the same confirmation; just the announcement differs. A member announces
  // nothing, an administrator one row: sub-room 11, mode 2, 504x376.
  const struct {
    const char* name;
    BOOL admin;
    std::vector<std::vector<DWORD>> announced;
  } cases[] = {{"member", FALSE, {}}, {"administrator", TRUE, {{kSubRoom, 2, 504, 376}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    group->admin = c.admin;
    group->announced.clear();
    parent.regionModes.clear();
    // Back to the small mode, because the first pass leaves the window in mode 2 and the second
    // could not show the switch otherwise.
    manager->VideoWindow()->SetMode(1);
    ASSERT_TRUE(SelectRegion([](CDlgVirualVideoSetting& dialog) { Command(dialog, CDlgVirualVideoSetting::kOk); }));
    const CatchSettings set = camera->Settings();
    // The picked window is static and outlives a dialog, so the setting is compared with its
    // current value rather than with 0.
    EXPECT_EQ(set.window, CDlgVirualVideoSetting::PickedWindow());
    EXPECT_EQ(set.width, 504);
    EXPECT_EQ(set.height, 376);
    EXPECT_EQ(settings->sizes, std::vector<DWORD>{3});
    settings->sizes.clear();
    EXPECT_EQ(manager->VideoWindow()->Mode(), 2);
    EXPECT_EQ(parent.regionModes, std::vector<int>{2});
    EXPECT_EQ(group->announced, c.announced);
  }
  // The counter is not reset in the loop: one clearing for each of the two confirmations.
  EXPECT_EQ(center->clears, 2);
}

TEST_F(RegionDialogTest, CancelChangesNothing) { ExpectNothingChangesAfter(CDlgVirualVideoSetting::kCancel, false); }

TEST_F(RegionDialogWithoutCameraTest, OkWithoutTheCameraKeepsTheDialogAndChangesNothing) {
  ExpectNothingChangesAfter(CDlgVirualVideoSetting::kOk, true);
}

TEST_F(RegionDialogTest, TheFinderServesAChosenWindowAndTheSizeListAFixedSize) {
  ASSERT_TRUE(SelectRegion([](CDlgVirualVideoSetting& dialog) {
    auto* kinds = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgVirualVideoSetting::kKindList));
    CWnd* finder = dialog.GetDlgItem(CDlgVirualVideoSetting::kFinder);
    CWnd* sizes = dialog.GetDlgItem(CDlgVirualVideoSetting::kSizeList);
    // Kind 1 first, then 0, so the finder is seen both appearing and disappearing. The size list
    // is enabled just for kind 0.
    for (int kind : {1, 0}) {
      (void)kinds->SetCurSel(kind);
      // On Windows, setting a combo box's selection from code sends no CBN_SELCHANGE, so the test
      // sends the one a user's choice would cause.
      Command(dialog, CDlgVirualVideoSetting::kKindList, CBN_SELCHANGE);
      EXPECT_EQ(bool(finder->IsWindowVisible()), kind == 1);
      EXPECT_EQ(bool(sizes->IsWindowEnabled()), kind == 0);
    }
    Command(dialog, CDlgVirualVideoSetting::kCancel);
  }));
}

// Keeps the first frame of a capture. OnFrame runs on the capture worker while the test polls
// Frame from its own thread, hence the lock and the returned copy.
class FirstFrame final : public VideoFrameTarget {
 public:
  void OnFrame(double, BYTE* bytes, long length) override {
    std::lock_guard lock(m_mutex);
    // Copied, because the bytes belong to the worker's buffer, which the next grab overwrites.
    // Later frames are ignored.
    if (m_frame.empty()) m_frame.assign(bytes, bytes + length);
  }
  std::vector<BYTE> Frame() const {
    std::lock_guard lock(m_mutex);
    return m_frame;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<BYTE> m_frame;
};

// Reads the pixel at x, y counted from the top left, though rows are stored bottom-up and the low
// byte comes first. At 504x376, (0, 0) lies at byte 375 * 504 * 2 = 378000 and (503, 375) at byte
// 1006.
WORD PixelAt(const std::vector<BYTE>& frame, int width, int height, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 2;
  return static_cast<WORD>(frame[at] | frame[at + 1] << 8);
}

// Picking on a real X server: the pointer over the dialog picks nothing, over another window
// picks and frames that one; once confirmed, the camera captures it.
TEST_F(RegionDialogOnScreenTest, APickedWindowsPictureReachesTheCapture) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  QWidget target;
  target.setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(200, 40, 80));
  target.setPalette(palette);
  target.setGeometry(QRect(620, 300, 160, 120));
  target.show();
  ASSERT_TRUE(runUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); }));

  // Starts at 1, not 0, so the check after the dialog fails if the steps break off before setting
  // it.
  WId pickedOverDialog = 1;
  QRect frame;
  ASSERT_TRUE(SelectRegion([&](CDlgVirualVideoSetting& dialog) {
    ASSERT_TRUE(runUntil([&] { return dialog.Widget()->windowHandle()->isExposed(); }));
    const WId before = CDlgVirualVideoSetting::PickedWindow();
    Command(dialog, CDlgVirualVideoSetting::kFinder);
    ASSERT_TRUE(dialog.IsPicking());
    // The pointer now sits on the finder, inside the dialog.
    dialog.SendMessage(WM_MOUSEMOVE, 0, 0);
    // 0 stands for "unchanged": the window picked before may come from an earlier dialog and need
    // not be 0 itself.
    pickedOverDialog = CDlgVirualVideoSetting::PickedWindow() == before ? 0 : CDlgVirualVideoSetting::PickedWindow();
    QCursor::setPos(target.geometry().center());
    ASSERT_TRUE(runUntil([&] {
      // The move is sent again at each poll, so the pick is worked out anew until the pointer's
      // new position counts.
      dialog.SendMessage(WM_MOUSEMOVE, 0, 0);
      return CDlgVirualVideoSetting::PickedWindow() == target.winId();
    }));
    // Taken before the button is released, since the release hides the frame. A hidden frame gives
    // an empty rectangle, which fails the comparison below.
    frame = dialog.Frame().Widget().isVisible() ? dialog.Frame().Widget().geometry() : QRect();
    dialog.SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(dialog.IsPicking());
    EXPECT_FALSE(dialog.Frame().Widget().isVisible());
    Command(dialog, CDlgVirualVideoSetting::kOk);
  }));
  EXPECT_EQ(pickedOverDialog, 0u);
  // The frame lies 3 pixels outside the window on each side: 160x120 at (620, 300) gives 166x126
  // at (617, 297).
  EXPECT_EQ(frame, target.geometry().adjusted(-3, -3, 3, 3));

  ASSERT_TRUE(camera->Load());
  EXPECT_EQ(camera->Settings().window, target.winId());
  CVideoCapture capture(camera);
  FirstFrame frames;
  ASSERT_EQ(capture.StartCapture(capture.FindVirtualCamera(), nullptr, 0, 0, 504, 376, &frames), 0);
  ASSERT_TRUE(runUntil([&] { return !frames.Frame().empty(); }));
  capture.StopCapture();
  const std::vector<BYTE> picture = frames.Frame();
  // 504 * 376 * 2 bytes.
  ASSERT_EQ(picture.size(), 379'008u);
  // The window's colour cut to 5 bits a channel: 200, 40 and 80 become 25, 5 and 10, together
  // 0x64AA.
  constexpr WORD kRed = (200 >> 3) << 10 | (40 >> 3) << 5 | (80 >> 3);
  // Two opposite corners and the middle: the 160x120 window has to fill the whole frame, without a
  // border or an offset.
  for (const QPoint at : {QPoint(0, 0), QPoint(252, 188), QPoint(503, 375)})
    EXPECT_EQ(PixelAt(picture, 504, 376, at.x(), at.y()), kRed) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace fauxcam
