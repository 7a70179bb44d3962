/*
 * Runs voice controls against a fake mixer whose entries are set by line and control type,
 * checking how device calls reach those entries, how volumes scale, and what comes back when an
 * entry or the mixer is absent.
 */
#include <gtest/gtest.h>

#include "testing/ui/fake_mixer.h"
#include "widgetry/voice_control.h"

using port::MixerControlType;
using port::MixerLine;

namespace {

TEST(VoiceControlTest, VolumesScaleToTheRange) {
  testing_ui::FakeMixer mixer;
  mixer.controls[{MixerLine::Speakers, MixerControlType::Volume}] = {65535, 65535};
  CVoiceControl voice;
  voice.SetMixer(&mixer);
  EXPECT_EQ(voice.GetVolume(MixerDeice_Speakers), 100u);
  EXPECT_TRUE(voice.SetVolume(MixerDeice_Speakers, 50));
  const testing_ui::FakeMixer::Key speakers{MixerLine::Speakers, MixerControlType::Volume};
  // 65535 * 50 / 100 is 32767.5, and the half is dropped.
  EXPECT_EQ(mixer.controls[speakers].value, 32767u);
  CVoiceControl tenths(10);
  tenths.SetMixer(&mixer);
  // The scaling truncates here too: 32767 * 10 / 65535 is just under 5, so it reads as 4.
  EXPECT_EQ(tenths.GetVolume(MixerDeice_Speakers), 4u);
}

TEST(VoiceControlTest, AFailedReadingIsZeroNotAVolume) {
  testing_ui::FakeMixer mixer;
  mixer.controls[{MixerLine::WaveOut, MixerControlType::Volume}] = {65535, 100, true};
  CVoiceControl voice;
  voice.SetMixer(&mixer);
  EXPECT_EQ(voice.GetVolume(MixerDeice_Wave), 0u);
  EXPECT_EQ(voice.GetVolume(MixerDeice_Synth), 0u);  // no such line
  CVoiceControl unset;
  EXPECT_EQ(unset.GetVolume(MixerDeice_Wave), 0u);
}

TEST(VoiceControlTest, MicrophoneNeedsItsSourceAndMutesAtTheRecordingInput) {
  testing_ui::FakeMixer mixer;
  mixer.controls[{MixerLine::Recording, MixerControlType::Mute}] = {1, 1};
  CVoiceControl voice;
  voice.SetMixer(&mixer);
  EXPECT_FALSE(voice.SetVolume(MixerDeice_Mic, 30));
  EXPECT_FALSE(voice.SetMute(MixerDeice_Mic, true));
  // The mute is read from the Recording entry, which holds 1, although setting it failed for want
  // of a microphone entry.
  EXPECT_TRUE(voice.GetMute(MixerDeice_Mic));
  mixer.controls[{MixerLine::Speakers, MixerControlType::Mute}] = {1, 0};
  EXPECT_FALSE(voice.GetMute(MixerDeice_Speakers));
  EXPECT_TRUE(voice.SetMute(MixerDeice_Speakers, true));
  EXPECT_TRUE(voice.GetMute(MixerDeice_Speakers));
}

}  // namespace
