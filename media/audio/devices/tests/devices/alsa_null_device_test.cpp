// The device manager on ALSA's "null" device, which gives and takes periods without a clock of
// its own: the capture, play and mixer threads still end when the devices close.
#include <gtest/gtest.h>

#include "devices/audio_device_mgr.h"
#include "interfaces/im_center.h"
#include "port/sound.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/stubs/fake_clipvault.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace audio {
namespace {

class AlsaNullDeviceTest : public ::testing::Test {
 protected:
  AlsaNullDeviceTest() : m_previous(port::SetDefaultSoundDevice(port::MakeAlsaSoundDevice(u"null"_s))) {}
  ~AlsaNullDeviceTest() override {
    mgr = nullptr;
    port::SetDefaultSoundDevice(m_previous);
  }

  testing_core::TestCore core{{}};
  ComPtr<testing_stubs::FakeClipvault> recorder = testing_stubs::FakeClipvault::Make();
  ComPtr<CAudioDeviceMgr> mgr = CAudioDeviceMgr::Make([this](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<IClipvaultMgr>()) return recorder->QueryInterface(riid, out);
    return E_NOINTERFACE;
  });

 private:
  std::shared_ptr<port::SoundDevice> m_previous;
};

TEST_F(AlsaNullDeviceTest, CaptureAndPlaybackCloseWhileTheDeviceRunsUnpaced) {
  ASSERT_TRUE(core.started());
  ASSERT_EQ(mgr->SetRecordMode(1), S_OK);
  ASSERT_EQ(mgr->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(mgr->OpenSoundOutPutDevice(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(mgr->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);
  // The capture thread is reading: the recorder gets the silence it captures.
  ASSERT_TRUE(runUntil([&] { return recorder->blocks().size() >= 4; }));

  EXPECT_EQ(mgr->CloseSoundInPutDevice(), S_OK);
  EXPECT_EQ(mgr->CloseSoundOutPutDevice(), S_OK);
  EXPECT_EQ(mgr->ReleaseSound(), S_OK);
}

}  // namespace

}  // namespace audio
