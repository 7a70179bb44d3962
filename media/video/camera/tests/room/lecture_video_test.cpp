// A teacher's and a listener's video services in one lecture room over the fake media server:
// the teacher's captured frame arrives unchanged in the listener's video window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../capture/tests/support/pattern_frame_source.h"
#include "../../../client/tests/support/room_member.h"
#include "camera/fauxcam_mgr.h"
#include "camera/video_window.h"
#include "capture/rgb555_frame.h"
#include "capture/virtual_camera.h"
#include "testing/event_loop.h"
#include "testing/stubs/fake_clipvault.h"

namespace fauxcam {
namespace {

using fauxcam_testing::RoomMember;
using testing_stubs::FakeClipvault;

// One person in the room: a video manager on a pattern camera, with a recorder that keeps the
// pictures for the test to read.
struct Member : RoomMember<CFauxcamMgr> {
  Member(const testing_core::TestCore& core, DWORD uin) : RoomMember(core, uin) {
    // Set before the manager is made, so the recorder can be found from its first lookup on.
    extra = [this](REFIID riid, void** out) -> HRESULT {
      return riid == uuidof<IClipvaultMgr>() ? recorder->QueryInterface(riid, out) : E_NOINTERFACE;
    };
    fauxcam = CFauxcamMgr::Make(
        Services(), std::make_shared<VirtualCamera>(std::make_shared<fauxcam_testing::PatternFrameSource>()));
  }
  // Runs before the members are destroyed, so the video closes while the recorder still exists.
  ~Member() { fauxcam->CloseVideo(); }

  // Opens the video as teacher (1) or listener (0), then starts it and turns recording on, which
  // fills the recorder.
  void Open(LONG teacher, const testing_media::FakeMediaServer& server) {
    HWND window = nullptr;
    fauxcam->CreateVideoWnd(nullptr, &window, BStr(u"127.0.0.1").get(), server.port(), uin, teacher,
                            fauxcam_testing::kRoom, fauxcam_testing::kSubRoom);
    fauxcam->StartVideo();
    fauxcam->SetRecording(1);
  }

  ComPtr<FakeClipvault> recorder = FakeClipvault::Make();
};

class LectureVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(server.listen());
    // The server learns both tickets before either member connects.
    server.setTicket(teacher.uin, teacher.imCenter->ticket);
    server.setTicket(listener.uin, listener.imCenter->ticket);
  }

  // Declared first and so destroyed last: both members are built on it.
  testing_core::TestCore core{testing_core::NetworkComponents()};
  testing_media::FakeMediaServer server;
  Member teacher{core, 5001};
  Member listener{core, 5002};
};

TEST_F(LectureVideoTest, TeachersFrameArrivesUnchangedInTheListenersWindow) {
  // The listener joins first, so it is already there when the teacher's frames start.
  listener.Open(0, server);
  teacher.Open(1, server);
  ASSERT_TRUE(teacher.fauxcam->VideoWindow()->Capture().IsRunning());
  ASSERT_TRUE(testing_support::runUntil([&] { return !listener.recorder->pictures().empty(); }, 60000));

  // The listener's picture is one of the teacher's captured frames, byte for byte.
  const std::vector<BYTE> shown = listener.recorder->pictures().front().bytes;
  const auto local = teacher.recorder->pictures();
  ASSERT_FALSE(local.empty());
  bool sent = false;
  // Which frame arrived first is not known, so the first 100 patterns are tried, each converted as
  // the camera converts it.
  for (int frame = 0; frame < 100 && !sent; ++frame) {
    std::vector<BYTE> expected;
    ToRgb555BottomUp(fauxcam_testing::PatternFrameSource::Pattern(394, 248, frame), expected);
    sent = shown == expected;
  }
  EXPECT_TRUE(sent);
  // 394 * 248 * 2 bytes, the default catch size.
  EXPECT_EQ(shown.size(), 195424u);
}

}  // namespace
}  // namespace fauxcam
