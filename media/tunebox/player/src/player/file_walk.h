// The file thread's walk through the play list: each file is measured, then read in portions of
// about 23 s of playing time, one every 20 s, each handed to `deliver`. Played files leave the
// list unless keep-played is set; next and previous commands wrap around.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "port/visibility.h"

namespace port {
class ThreadEvent;
}

namespace tunebox {

class PlayList;
class TuneClock;
struct PlayerFlags;

class ZV_TEST_API FileWalk {
 public:
  using Deliver = std::function<void(std::span<const std::uint8_t> portion)>;

  FileWalk(PlayList& list, PlayerFlags& flags, TuneClock& clock, Deliver deliver);
  // Walks until `stop` is set.
  void Run(port::ThreadEvent& stop);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void TakeCommand(std::size_t count);
  // True when the file is open at its first frame.
  bool OpenFile(const std::string& path);
  void ReadPortion();
  void CloseFile();

  PlayList& m_list;
  PlayerFlags& m_flags;
  TuneClock& m_clock;
  Deliver m_deliver;
  std::size_t m_index = 0;
  bool m_reopen = true;
  int m_waitMs = 1;
  std::unique_ptr<std::FILE, FileCloser> m_file;
  std::vector<std::uint8_t> m_portion;
};

}  // namespace tunebox
