// The MP3 player behind the library's exports: the play list, the file thread (file mode), the
// decode thread and the sound output. Threads are ended and joined before the call-backs they
// use are let go.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "player/data_queue.h"
#include "player/play_list.h"
#include "player/player_flags.h"
#include "port/stoppable_thread.h"
#include "tunebox/tunebox.h"

namespace tunebox {

class SoundOutput;
class TuneClock;

class ZV_TEST_API Player {
 public:
  enum Mode : int { kFileMode = 1, kStreamMode = 2 };

  explicit Player(std::shared_ptr<TuneClock> clock);
  // Stops everything and empties the play list.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The caller's feed is not kept: a start always feeds the player's own decoder.
  void SetSink(TuneboxSink sink);
  void Configure(bool playLocal, bool keepPlayed);
  PlayList& List() { return m_list; }
  bool Start(int mode);
  void Stop();
  void Command(WalkCommand command) { m_flags.command = command; }
  // False when the block was dropped (more than 20 wait).
  bool AddData(std::span<const std::uint8_t> block) { return m_data.Push(block); }

  std::size_t DataWaiting() const { return m_data.size(); }
  bool OutputRunning() const;
  bool FileThreadRunning() const { return m_fileThread.Running(); }
  bool DecodeThreadRunning() const { return m_decodeThread.Running(); }

 private:
  void Sink(int kind, std::span<const std::uint8_t> data = {});
  void Deliver(std::span<const std::uint8_t> portion);
  void DecodeLoop(port::ThreadEvent& stop);

  std::shared_ptr<TuneClock> m_clock;
  PlayerFlags m_flags;
  std::atomic<int> m_mode{0};
  std::atomic<TuneboxSink> m_sink{nullptr};
  PlayList m_list;
  DataQueue m_data;
  std::unique_ptr<SoundOutput> m_output;
  port::StoppableThread m_fileThread;
  port::StoppableThread m_decodeThread;
};

// The process-wide player that the exports use.
ZV_TEST_API Player& ProcessPlayer();

}  // namespace tunebox
