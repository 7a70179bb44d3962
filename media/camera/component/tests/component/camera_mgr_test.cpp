// The screenshot service: one capture at a time, the results a caller sees, and the data
// route path that answers the request first and tells the capture sinks afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "capture/capture_desktop.h"
#include "capture/capture_dlg.h"
#include "component/camera_mgr.h"
#include "interfaces/data_route.h"
#include "testing/core/test_core.h"
#include "testing/stubs/fake_route_center.h"

using namespace camera;
using namespace Qt::StringLiterals;

namespace {

class FakeDesktop final : public CaptureDesktop {
 public:
  FakeDesktop() : m_previous(SetCaptureDesktop(this)) { screen.fill(qRgb(30, 90, 150)); }
  ~FakeDesktop() override { SetCaptureDesktop(m_previous); }
  QImage GrabScreen() override { return screen; }
  QString DocumentsFolder() override { return {}; }
  QImage screen{320, 240, QImage::Format_RGB32};

 private:
  CaptureDesktop* m_previous;
};

class RecordingCameraSink final : public ComObject<RecordingCameraSink, SingleThreadCount, ICameraSink> {
 public:
  HRESULT OnCaptureDone(LONG flag) override {
    flags.push_back(flag);
    return S_OK;
  }
  std::vector<LONG> flags;

 private:
  ~RecordingCameraSink() = default;
};

// The capture window that is open now, or null.
CCaptureDlg* OpenCapture() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* capture = dynamic_cast<CCaptureDlg*>(port::ui::WindowOf(widget)); capture && capture->IsWindowVisible())
      return capture;
  return nullptr;
}

// Runs `steps` on the capture window once it is open.
void WhileCapturing(std::function<void(CCaptureDlg&)> steps) {
  QTimer::singleShot(0, [steps = std::move(steps)] {
    CCaptureDlg* capture = OpenCapture();
    ASSERT_NE(capture, nullptr);
    steps(*capture);
  });
}

void SelectAndFinish(CCaptureDlg& capture) {
  QTest::mousePress(capture.Widget(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(capture.Widget(), QPoint(60, 40));
  QTest::mouseRelease(capture.Widget(), Qt::LeftButton, {}, QPoint(60, 40));
  capture.Finish();
}

void Cancel(CCaptureDlg& capture) { QTest::keyClick(capture.Widget(), Qt::Key_Escape); }

class CameraMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The capture lock lives in a runtime folder of this test alone.
    ASSERT_TRUE(runtime.isValid());
    qputenv("ZV_RUNTIME_DIR", runtime.path().toUtf8());
    QGuiApplication::clipboard()->clear();
    core.registerExtension(uuidof<ICameraSink>(), static_cast<ICameraSink*>(sink.get()));
  }
  void TearDown() override { qunsetenv("ZV_RUNTIME_DIR"); }

  ComPtr<IIMDataRouteReceiver> receiver() {
    ComPtr<IUnknown> provider;
    EXPECT_EQ(mgr->GetExtension(uuidof<IIMDataRouteReceiver>(), GUID_NULL, nullptr, provider.Put()), S_OK);
    ComPtr<IIMDataRouteReceiver> result;
    if (provider) (void)provider->QueryInterface(result.Put());
    return result;
  }
  LONG route() { return receiver()->OnRouteData(u"hotkey", nullptr, nullptr); }

  QTemporaryDir runtime;
  FakeDesktop desktop;
  testing_core::TestCore core{{}};
  ComPtr<CCameraMgr> mgr = CCameraMgr::Make([this](REFIID riid, void** out) -> HRESULT {
    if (riid != uuidof<IIMDataRouteCenter>() || !routeCenter) return E_NOINTERFACE;
    return routeCenter->QueryInterface(riid, out);
  });
  ComPtr<testing_stubs::FakeRouteCenter> routeCenter = testing_stubs::FakeRouteCenter::Make();
  ComPtr<RecordingCameraSink> sink = RecordingCameraSink::Make();
};

TEST_F(CameraMgrTest, ResultsOfADirectCapture) {
  WhileCapturing(SelectAndFinish);
  EXPECT_EQ(mgr->StartCapture(), 1);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(50, 30));
  WhileCapturing(Cancel);
  EXPECT_EQ(mgr->StartCapture(), 0);
  // A direct capture tells no sink.
  EXPECT_TRUE(sink->flags.empty());
}

TEST_F(CameraMgrTest, ASecondCaptureDuringOneIsRefused) {
  LONG nested = 0;
  WhileCapturing([&](CCaptureDlg& capture) {
    nested = mgr->StartCapture();
    Cancel(capture);
  });
  EXPECT_EQ(mgr->StartCapture(), 0);
  EXPECT_EQ(nested, -1);
  // The lock went with the capture.
  WhileCapturing(Cancel);
  EXPECT_EQ(mgr->StartCapture(), 0);
}

TEST_F(CameraMgrTest, AScreenWithoutPictureEndsTheRun) {
  desktop.screen = QImage();
  EXPECT_EQ(mgr->StartCapture(), 0);
  EXPECT_EQ(OpenCapture(), nullptr);
}

TEST_F(CameraMgrTest, RoutedCaptureAnswersFirstAndTellsTheSinksOnlyOfAPicture) {
  WhileCapturing([this](CCaptureDlg& capture) {
    // The request was completed before the window showed.
    EXPECT_EQ(routeCenter->cancelled, std::vector<QString>{u"hotkey"_s});
    SelectAndFinish(capture);
  });
  EXPECT_EQ(route(), 0);
  EXPECT_EQ(sink->flags, std::vector<LONG>{0});

  // Cancelled: nothing on the clipboard, no sink told.
  WhileCapturing(Cancel);
  EXPECT_EQ(route(), 0);
  EXPECT_EQ(sink->flags, std::vector<LONG>{0});
  EXPECT_EQ(routeCenter->cancelled.size(), 2u);
}

TEST_F(CameraMgrTest, RoutedDataDuringACaptureIsRefusedAndTheSinksHearNoPicture) {
  WhileCapturing([this](CCaptureDlg& capture) {
    EXPECT_EQ(route(), 0);
    EXPECT_EQ(routeCenter->cancelled, std::vector<QString>{u"hotkey"_s});
    // Not 0: the clipboard holds nothing of this capture, so no chat window may paste.
    EXPECT_EQ(sink->flags, std::vector<LONG>{-1});
    Cancel(capture);
  });
  EXPECT_EQ(mgr->StartCapture(), 0);
}

TEST_F(CameraMgrTest, WithoutRouteCentreNothingHappens) {
  routeCenter = {};
  EXPECT_EQ(route(), 0);
  EXPECT_EQ(OpenCapture(), nullptr);
  EXPECT_TRUE(sink->flags.empty());
}

TEST_F(CameraMgrTest, ExtensionsAndTheReceiverAfterTheManager) {
  IUnknown* untouched = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(mgr->GetExtension(uuidof<ICameraSink>(), GUID_NULL, nullptr, &untouched), S_OK);
  EXPECT_EQ(untouched, reinterpret_cast<IUnknown*>(0x1));
  {
    ComPtr<IIMObject> object;
    EXPECT_EQ(mgr->QueryInterface(uuidof<IIMObject>(), object.PutVoid()), S_OK);
  }
  // A receiver the route centre still holds does nothing once the manager is gone.
  const ComPtr<IIMDataRouteReceiver> held = receiver();
  mgr = {};
  EXPECT_EQ(held->OnRouteData(u"hotkey", nullptr, nullptr), 0);
  EXPECT_TRUE(routeCenter->cancelled.empty());
  EXPECT_EQ(OpenCapture(), nullptr);
}

}  // namespace
