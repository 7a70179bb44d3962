// The player's settings and commands, written by the exports and read by its threads.
#pragma once

#include <atomic>

namespace tunebox {

enum class WalkCommand : int { None = 0, Next = 1, Previous = 2 };

struct PlayerFlags {
  std::atomic<bool> playLocal{false};
  std::atomic<bool> keepPlayed{true};
  std::atomic<bool> stopped{true};
  std::atomic<WalkCommand> command{WalkCommand::None};
};

}  // namespace tunebox
