#include <gtest/gtest.h>

#include "port/mixer.h"

using namespace Qt::StringLiterals;

// A card that does not exist is refused rather than handed out half-open.
TEST(AlsaMixerTest, UnknownCardIsRefused) { EXPECT_EQ(port::OpenAlsaMixer(u"hw:97"_s), nullptr); }

// Whatever the machine offers, a missing element answers "not found" instead of a value.
TEST(AlsaMixerTest, MissingElementsAnswerNothing) {
  const auto mixer = port::OpenAlsaMixer(u"default"_s);
  if (!mixer) GTEST_SKIP() << "no default ALSA mixer on this machine";
  for (auto line : {port::MixerLine::Speakers, port::MixerLine::Microphone}) {
    const auto maximum = mixer->ControlMaximum(line, port::MixerControlType::Volume);
    if (!maximum) {
      EXPECT_FALSE(mixer->ReadControl(line, port::MixerControlType::Volume).has_value());
    }
  }
}
