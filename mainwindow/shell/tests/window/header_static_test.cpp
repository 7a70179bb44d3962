/*
 * Checks how a CHeaderStatic paints a contact's head picture and how it reacts to status and info
 * events. The fixture writes one-colour pictures to a temporary directory and binds the control to
 * the signed-in user, so single pixels of a grabbed image tell whether frame or head was painted
 * there. UpdateHead supplies the picture and takes up the current status, which is why the
 * painting tests call it first. Events reach the control either by direct calls or through
 * fireAll, which also returns how many sinks it reached.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "homedeck/header_static.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "shared/base_data.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "window_test_support.h"

using namespace Qt::StringLiterals;
using window_test::fireAll;
using window_test::writePicture;

namespace {

constexpr DWORD kSelf = 10000;
const QColor kHead(220, 40, 40);
const QColor kFrame(40, 40, 220);

class HeadParentWindow : public CWnd {
 public:
  HeadParentWindow() {
    CreateEx(0, u"HeadParent"_s, {}, WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0);
    ShowWindow(SW_SHOWNA);
  }
};

class HeaderStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(dir.isValid());
    headFile = writePicture(dir.path(), u"head.bmp"_s, 40, 40, kHead);
    frameFile = writePicture(dir.path(), u"frame.bmp"_s, 51, 51, kFrame);
    testing_login::StatusState().status->selfStatus = 1;
    ASSERT_TRUE(head.Create(CRect(0, 0, 51, 51), &parent, 6025));
    head.SetUin(kSelf);
  }
  QImage grab() { return head.Widget()->grab().toImage(); }

  // Members are destroyed in reverse order, so the control goes before its parent, and both go
  // before the core whose events they listen to.
  testing_ui::UiCore core{kSelf};
  QTemporaryDir dir;
  QString headFile;
  QString frameFile;
  HeadParentWindow parent;
  CHeaderStatic head;
};

// Even the frame stays away until UpdateHead has brought a status. Pixel (1, 1) lies in the
// frame's border and (25, 25) in the head.
TEST_F(HeaderStaticTest, NothingIsPaintedUntilAStatusIsKnown) {
  head.SetheadFrame(frameFile, frameFile, frameFile);
  const QImage before = grab();
  EXPECT_NE(before.pixelColor(1, 1), kFrame);
  EXPECT_NE(before.pixelColor(25, 25), kHead);

  head.UpdateHead(headFile);
  EXPECT_EQ(head.Status(), 1);
  const QImage after = grab();
  EXPECT_EQ(after.pixelColor(1, 1), kFrame);
  EXPECT_EQ(after.pixelColor(25, 25), kHead);
}

// In the 51-pixel control the head spans 4 to 46, leaving 4 pixels of frame on both sides. Without
// a frame it spans the full width, 0 to 50, and its corners are still rounded.
TEST_F(HeaderStaticTest, FramedHeadIsInsetByFourPixels) {
  head.SetheadFrame(frameFile, frameFile, frameFile);
  head.UpdateHead(headFile);
  const QImage image = grab();
  EXPECT_EQ(image.pixelColor(3, 25), kFrame);
  EXPECT_EQ(image.pixelColor(4, 25), kHead);
  EXPECT_EQ(image.pixelColor(46, 25), kHead);
  EXPECT_EQ(image.pixelColor(47, 25), kFrame);
  EXPECT_EQ(image.pixelColor(4, 4), kFrame);  // a rounded corner of the head

  CHeaderStatic bare;
  ASSERT_TRUE(bare.Create(CRect(60, 0, 111, 51), &parent, 6026));
  bare.SetUin(kSelf);
  bare.UpdateHead(headFile);
  const QImage whole = bare.Widget()->grab().toImage();
  EXPECT_EQ(whole.pixelColor(0, 25), kHead);
  EXPECT_EQ(whole.pixelColor(50, 25), kHead);
  EXPECT_NE(whole.pixelColor(0, 0), kHead);
}

// Grey means equal channels, which kHead (220, 40, 40) does not have. The status is still 0 in the
// second half, so the colour returns through SetNeedStatus alone.
TEST_F(HeaderStaticTest, OfflineIsGreyOnlyWhileStatusIsNeeded) {
  testing_login::StatusState().status->selfStatus = 0;
  head.UpdateHead(headFile);
  const QColor grey = grab().pixelColor(25, 25);
  EXPECT_NE(grey, kHead);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());

  head.SetNeedStatus(0);
  head.Invalidate();
  EXPECT_EQ(grab().pixelColor(25, 25), kHead);
}

// An event for another uin also returns 0, so the status, not the result, shows whether it was
// taken.
TEST_F(HeaderStaticTest, StatusEventsOfTheUserOnly) {
  head.UpdateHead(headFile);
  auto record = testing_ui::NewData();
  (void)record->SetWord(u"@wStatus", 3);
  EXPECT_EQ(head.OnContactIMStatusEvt(1, 20001, record.get()), 0);
  EXPECT_EQ(head.Status(), 1);
  EXPECT_EQ(head.OnContactIMStatusEvt(1, kSelf, record.get()), 0);
  EXPECT_EQ(head.Status(), 3);
}

// The second control never gets a window, yet it is counted and takes the status: listening begins
// at construction and ends with the destructor, not with the window.
TEST_F(HeaderStaticTest, SinksHearKernelUntilTheControlGoes) {
  auto other = std::make_unique<CHeaderStatic>();
  auto record = testing_ui::NewData();
  (void)record->SetWord(u"@wStatus", 2);
  EXPECT_EQ(fireAll<IContactIMStatusEvt>(
                [&](IContactIMStatusEvt* sink) { (void)sink->OnContactIMStatusEvt(1, kSelf, record.get()); }),
            2);
  EXPECT_EQ(head.Status(), 2);
  EXPECT_EQ(other->Status(), 2);
  EXPECT_EQ(fireAll<IContactIMInfoEvt>([](IContactIMInfoEvt*) {}), 2);
  other.reset();
  EXPECT_EQ(fireAll<IContactIMStatusEvt>([](IContactIMStatusEvt*) {}), 1);
  EXPECT_EQ(fireAll<IContactIMInfoEvt>([](IContactIMInfoEvt*) {}), 1);
}

TEST_F(HeaderStaticTest, InfoEventsReloadTheHeadOfTheBoundContact) {
  head.UpdateHead(headFile);
  // Three ways to miss: a handled event for another uin, and two events for the bound contact that
  // do not concern its head.
  const std::pair<LONG, DWORD> ignored[] = {
      {ContactIMInfoEvent::Info, 20001}, {2, kSelf}, {ContactIMInfoEvent::Remark, kSelf}};
  for (const auto& [event, uin] : ignored) {
    EXPECT_EQ(head.OnContactIMInfoEvt(event, uin), 0);
    EXPECT_EQ(head.HeadPath(), headFile) << event << " " << uin;
  }
  for (const LONG event :
       {ContactIMInfoEvent::Info, ContactIMInfoEvent::CustomHead, ContactIMInfoEvent::LongNickName}) {
    // Put back on each turn, because the event before has replaced the path and the check would
    // then pass without a reload.
    head.UpdateHead(headFile);
    EXPECT_EQ(head.OnContactIMInfoEvt(event, kSelf), 0);
    EXPECT_NE(head.HeadPath(), headFile) << event;
  }
}

}  // namespace
