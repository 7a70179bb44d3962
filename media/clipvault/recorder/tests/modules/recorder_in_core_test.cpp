// The recorder as the program serves it: made by the platform core from its module beside
// Audio's and Fauxcam's real services, which it finds and tells the recording mode, and
// Fauxcam's record path hands it the lecture's frames.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "avi_contents.h"
#include "interfaces/audio_device.h"
#include "interfaces/fauxcam.h"
#include "port/sound.h"
#include "recorder/clipvault_mgr.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"

namespace clipvault {
namespace {

class RecorderInTheCore : public testing::Test {
 protected:
  RecorderInTheCore() : m_previousDevice(port::setDefaultSoundDevice(port::makeAlsaSoundDevice(QStringLiteral("null")))) {}
  ~RecorderInTheCore() override { port::setDefaultSoundDevice(m_previousDevice); }

 private:
  std::shared_ptr<port::SoundDevice> m_previousDevice;
};

TEST_F(RecorderInTheCore, FauxcamsFramesReachTheFile) {
  const testing_core::TestCore core({
      {QStringLiteral("CClipvaultMgr"), CLSID_CClipvaultMgr, QStringLiteral("libClipvault.so"),
       {uuidof<IClipvaultMgr>()}},
      {QStringLiteral("CAudioDeviceMgr"), CLSID_CAudioDeviceMgr, QStringLiteral("libAudio.so"),
       {uuidof<IAudioDeviceMgr>()}},
      {QStringLiteral("CFauxcamMgr"), CLSID_CFauxcamMgr, QStringLiteral("libFauxcam.so"), {uuidof<IFauxcamMgr>()}},
  });
  ASSERT_TRUE(core.started());
  const ComPtr<IClipvaultMgr> recorder = core.service<IClipvaultMgr>();
  const ComPtr<IFauxcamMgr> fauxcam = core.service<IFauxcamMgr>();
  ASSERT_TRUE(recorder && fauxcam);
  const auto* served = static_cast<const CClipvaultMgr*>(recorder.get());

  EXPECT_EQ(fauxcam->StartVideo(), S_OK);  // Fauxcam takes hold of the recorder
  const QString path = core.filePath(QStringLiteral("lesson.avi"));
  ASSERT_EQ(recorder->StartAsFile(BStr(path).get(), 1), 0);
  std::vector<BYTE> frame(195424);
  for (std::size_t i = 0; i < frame.size(); i += 2) frame[i + 1] = 0x7C;  // red
  EXPECT_TRUE(testing_support::runUntil(
      [&] {
        fauxcam->OnRecordImage(1, frame.data(), 0);
        return served->Graph().PicturesDelivered() >= 3;
      },
      30000));
  EXPECT_EQ(recorder->StopAsFile(), 0);
  EXPECT_EQ(fauxcam->CloseVideo(), S_OK);

  const auto avi = clipvault_testing::ReadAvi(path.toStdString());
  ASSERT_TRUE(avi.opened);
  EXPECT_GE(avi.videoFrames, 3);
  EXPECT_GT(avi.centre[2], 200);
  EXPECT_LT(avi.topLeft[0], 40);
}

}  // namespace
}  // namespace clipvault
