// The recorder as the program serves it: made by the platform core through its module's entry
// point beside Audio's and Fauxcam's real services, which it finds and tells the recording
// mode; Audio's microphone (a recording device playing a tone on the test's clock) and
// Fauxcam's record path hand it the lecture.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/audio_device.h"
#include "interfaces/fauxcam.h"
#include "port/sound_recorder.h"
#include "recorder/clipvault_mgr.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/media/avi_contents.h"

namespace clipvault {
namespace {

class RecorderInTheCore : public testing::Test {
 protected:
  RecorderInTheCore() : m_previousDevice(port::SetDefaultSoundDevice(device)) {
    device->SetCaptureSource(port::ToneSource(440, 8000));
  }
  ~RecorderInTheCore() override { port::SetDefaultSoundDevice(m_previousDevice); }

  const std::shared_ptr<port::RecordingSoundDevice> device = std::make_shared<port::RecordingSoundDevice>();

 private:
  std::shared_ptr<port::SoundDevice> m_previousDevice;
};

TEST_F(RecorderInTheCore, TheMicrophonesSoundAndFauxcamsFramesReachTheFile) {
  const testing_core::TestCore core({
      {QStringLiteral("CClipvaultMgr"), CLSID_CClipvaultMgr, testing_core::kLinkedModule, {uuidof<IClipvaultMgr>()}},
      {QStringLiteral("CAudioDeviceMgr"),
       CLSID_CAudioDeviceMgr,
       QStringLiteral("libAudio.so"),
       {uuidof<IAudioDeviceMgr>()}},
      {QStringLiteral("CFauxcamMgr"), CLSID_CFauxcamMgr, QStringLiteral("libFauxcam.so"), {uuidof<IFauxcamMgr>()}},
  });
  ASSERT_TRUE(core.started());
  const ComPtr<IClipvaultMgr> recorder = core.service<IClipvaultMgr>();
  const ComPtr<IFauxcamMgr> fauxcam = core.service<IFauxcamMgr>();
  const ComPtr<IAudioDeviceMgr> audio = core.service<IAudioDeviceMgr>();
  ASSERT_TRUE(recorder && fauxcam && audio);
  const auto* served = static_cast<const CClipvaultMgr*>(recorder.get());

  // Both take hold of the recorder: Audio as its sound starts, Fauxcam as its video does.
  ASSERT_EQ(audio->InitSound(nullptr, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(audio->OpenSoundInPutDevice(0, 0, 0, 0), S_OK);
  ASSERT_EQ(audio->StartSoundInPut(), S_OK);
  EXPECT_EQ(fauxcam->StartVideo(), S_OK);
  const QString path = core.filePath(QStringLiteral("lesson.avi"));
  ASSERT_EQ(recorder->StartAsFile(BStr(path).get(), 1), 0);
  std::vector<BYTE> frame(195424);
  for (std::size_t i = 0; i < frame.size(); i += 2) frame[i + 1] = 0x7C;  // red
  EXPECT_TRUE(testing_support::runUntil(
      [&] {
        fauxcam->OnRecordImage(1, frame.data(), 0);
        device->Advance(100);
        return served->Graph().PicturesDelivered() >= 3 && served->Graph().SoundBytesDelivered() > 0;
      },
      30000));
  EXPECT_EQ(recorder->StopAsFile(), 0);
  EXPECT_EQ(fauxcam->CloseVideo(), S_OK);
  (void)audio->StopSoundInPut();
  (void)audio->CloseSoundInPutDevice();
  (void)audio->ReleaseSound();

  const auto avi = testing_media::ReadAvi(path.toStdString());
  ASSERT_TRUE(avi.opened);
  EXPECT_GE(avi.videoFrames, 3);
  EXPECT_GT(avi.audioSamples, 0);
  EXPECT_GT(avi.centre[2], 200);
  EXPECT_LT(avi.topLeft[0], 40);
}

}  // namespace
}  // namespace clipvault
