#include "testing/ui/fake_mixer.h"

namespace testing_ui {

std::optional<DWORD> FakeMixer::controlMaximum(port::MixerLine line, port::MixerControlType type) {
  const auto it = controls.find({line, type});
  if (it == controls.end()) return std::nullopt;
  return it->second.maximum;
}

std::optional<DWORD> FakeMixer::readControl(port::MixerLine line, port::MixerControlType type) {
  const auto it = controls.find({line, type});
  if (it == controls.end() || it->second.readFails) return std::nullopt;
  return it->second.value;
}

bool FakeMixer::writeControl(port::MixerLine line, port::MixerControlType type, DWORD value) {
  const auto it = controls.find({line, type});
  if (it == controls.end()) return false;
  it->second.value = value;
  writes.push_back({{line, type}, value});
  return true;
}

}  // namespace testing_ui
