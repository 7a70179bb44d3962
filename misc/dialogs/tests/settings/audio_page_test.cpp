/*
 * Covers the audio page of the settings window: what it loads, what it stores while sliders move,
 * and what waits for OK. The shared fixture supplies fake settings and a fake audio device that
 * record their writes, so a test can tell a stored value from one applied to the device. Pages are
 * reached through the settings window, because switching pages and OK are part of the behaviour.
 */
#include "settings/audio_page.h"
#include "settings_fixture.h"

using namespace settings_test;

namespace {

constexpr int kAudioPage = 6;

class AudioPageTest : public SettingsTest {
 protected:
  // The cast is unchecked and relies on kAudioPage being the index of the audio page.
  CAudioSetDlg& OpenAudio() {
    CConfigDlg& window = Open(kAudioPage);
    return static_cast<CAudioSetDlg&>(*window.Page(kAudioPage));
  }
};

TEST_F(AudioPageTest, LoadsTheDevicesOptionsAndLevelsWithinTheirRanges) {
  settings->microphoneSize = 50;
  settings->speakerSize = 70;
  CAudioSetDlg& page = OpenAudio();
  auto* inputs = static_cast<CComboBox*>(page.GetDlgItem(kIdInputDevices));
  ASSERT_EQ(inputs->GetCount(), 2);
  EXPECT_EQ(inputs->GetLBText(0), u"系统默认输入设备"_s);
  EXPECT_EQ(inputs->GetLBText(1), u"USB Mic"_s);
  // The stored 50 is above what the microphone slider allows and is shown as 30, while the
  // speaker's 70 is within its range and stays.
  EXPECT_EQ(page.Microphone().GetPos(), 30);
  EXPECT_EQ(page.Speaker().GetPos(), 70);
  EXPECT_EQ(page.GetDlgItem(kIdSilenceSuppress)->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(page.GetDlgItem(kIdEchoCancel)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
  EXPECT_EQ(audio->levelWindow, page.GetSafeHwnd()) << "the level test does not run while the page is shown";

  ClickBox(page, kIdEchoCancel);
  EXPECT_EQ(audio->echoCancel, 1) << "an option waits for OK";
  manager->ConfigWindow()->SelectPage(0);
  EXPECT_EQ(audio->levelWindow, nullptr) << "the level test runs on behind another page";
}

TEST_F(AudioPageTest, SliderMovesAreStoredAtOnceAndOkAppliesBothLevels) {
  CAudioSetDlg& page = OpenAudio();
  (void)page.SendMessage(widgetry::kMsgSliderMoving, kIdSpeakerSlider, 40);
  EXPECT_EQ(settings->speakerWrites, std::vector<DWORD>{40});
  EXPECT_TRUE(audio->speakerLevels.empty()) << "a move applies the microphone level only";
  EXPECT_EQ(audio->microphoneLevels, std::vector<LONG>{30});
  clock->advance(400);
  // Slider moves are stored at once, so they leave nothing for Apply to do, even after the delay
  // that lets other changes enable it.
  EXPECT_FALSE(manager->ConfigWindow()->GetDlgItem(kIdConfigApply)->IsWindowEnabled());

  // Keyboard moves are stored and applied too.
  page.Microphone().SetFocus();
  (void)page.Microphone().SendMessage(WM_KEYDOWN, VK_LEFT, 0);
  clock->advance(10);
  EXPECT_EQ(page.Microphone().GetPos(), 29);
  EXPECT_EQ(settings->microphoneWrites, std::vector<DWORD>{29});

  Click(*manager->ConfigWindow(), kIdConfigOk);
  EXPECT_EQ(audio->speakerLevels, std::vector<LONG>{40});
  // One entry per cause: 30 with the speaker move, 29 with the key press and 29 again with OK.
  EXPECT_EQ(audio->microphoneLevels, (std::vector<LONG>{30, 29, 29}));
  EXPECT_EQ(manager->ConfigWindow(), nullptr);
}

TEST_F(AudioPageTest, TheInputLevelFillsEachSliderUpToItsThumb) {
  CAudioSetDlg& page = OpenAudio();
  (void)page.SendMessage(WM_INPUT_LEVEL, 65535, 0);
  // At full input the level ends at the centre of the thumb, not at the end of the track, so the
  // bar depends on the slider's position.
  for (CVolumeSlider* slider : {&page.Microphone(), &page.Speaker()})
    EXPECT_EQ(slider->GetLevel(), slider->CentreOf(slider->GetPos()));
  (void)page.SendMessage(WM_INPUT_LEVEL, 0, 0);
  EXPECT_EQ(page.Microphone().GetLevel(), 0);
}

}  // namespace
