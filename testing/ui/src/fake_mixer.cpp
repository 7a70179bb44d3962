/*
 * Simulates a sound mixer with a map of controls keyed by line and type. A missing key gives no
 * value on reads and false on writes; a successful write is logged and changes what later reads
 * return.
 */
#include "testing/ui/fake_mixer.h"

namespace testing_ui {

std::optional<DWORD> FakeMixer::ControlMaximum(port::MixerLine line, port::MixerControlType type) {
  const auto it = controls.find({line, type});
  if (it == controls.end()) return std::nullopt;
  return it->second.maximum;
}

std::optional<DWORD> FakeMixer::ReadControl(port::MixerLine line, port::MixerControlType type) {
  const auto it = controls.find({line, type});
  // readFails blocks reading the value only; the maximum and writes still work.
  if (it == controls.end() || it->second.readFails) return std::nullopt;
  return it->second.value;
}

bool FakeMixer::WriteControl(port::MixerLine line, port::MixerControlType type, DWORD value) {
  const auto it = controls.find({line, type});
  if (it == controls.end()) return false;
  it->second.value = value;
  writes.push_back({{line, type}, value});
  return true;
}

}  // namespace testing_ui
