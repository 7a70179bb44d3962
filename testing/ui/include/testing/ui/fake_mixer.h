// A mixer with lines set up by the test: each control has a maximum and a raw value, and
// reads can be made to fail.
#pragma once

#include <map>
#include <utility>

#include "port/mixer.h"

namespace testing_ui {

class FakeMixer final : public port::Mixer {
 public:
  struct Control {
    DWORD maximum = 0;
    DWORD value = 0;
    bool readFails = false;
  };
  using Key = std::pair<port::MixerLine, port::MixerControlType>;

  std::map<Key, Control> controls;
  std::vector<std::pair<Key, DWORD>> writes;

  std::optional<DWORD> ControlMaximum(port::MixerLine line, port::MixerControlType type) override;
  std::optional<DWORD> ReadControl(port::MixerLine line, port::MixerControlType type) override;
  bool WriteControl(port::MixerLine line, port::MixerControlType type, DWORD value) override;
};

}  // namespace testing_ui
