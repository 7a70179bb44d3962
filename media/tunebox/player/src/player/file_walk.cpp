/*
 * Runs on the file thread as a loop of wait, command, entry check and read. The index names the
 * current entry, and the reopen flag says that no file is ready for reading it, so a file is
 * opened before the next portion is read. Each step also sets the next wait: 1 ms to move on
 * quickly, 20 s once a file is open.
 */
#include "player/file_walk.h"

#include "frames/frame_walk.h"
#include "player/play_list.h"
#include "player/player_flags.h"
#include "player/tune_clock.h"

namespace tunebox {
namespace {

constexpr int kQuickMs = 1;
constexpr int kPortionPaceMs = 20000;

}  // namespace

FileWalk::FileWalk(PlayList& list, PlayerFlags& flags, TuneClock& clock, Deliver deliver)
    : m_list(list), m_flags(flags), m_clock(clock), m_deliver(std::move(deliver)) {}

void FileWalk::Run(port::ThreadEvent& stop) {
  for (;;) {
    const std::size_t count = m_list.size();
    if (m_clock.WaitOrStop(stop, m_waitMs)) {
      CloseFile();
      return;
    }
    if (count == 0) continue;
    TakeCommand(count);
    std::optional<PlayListEntry> entry = m_list.At(m_index);
    if (!entry) {
      m_index = 0;
      entry = m_list.At(0);
      if (!entry) continue;
    }
    // Checked before every portion, so a file marked while it plays is closed without another
    // portion going out.
    if (entry->deleted) {
      m_list.RemoveAt(m_index);
      CloseFile();
      m_reopen = true;
      m_waitMs = kQuickMs;
      continue;  // the entry that moved into its place, or the first
    }
    if (m_reopen && !OpenFile(entry->path)) {
      m_waitMs = kQuickMs;
      ++m_index;  // past the last starts again at the first
      continue;
    }
    ReadPortion();
  }
}

// Exchange takes the command and clears it in one step, so it acts once. With 3 entries, next from
// index 2 gives 0 and previous from 0 gives 2.
void FileWalk::TakeCommand(std::size_t count) {
  const WalkCommand command = m_flags.command.exchange(WalkCommand::None);
  if (command == WalkCommand::None) return;
  m_reopen = true;
  m_waitMs = kQuickMs;
  if (command == WalkCommand::Next)
    m_index = m_index + 1 >= count ? 0 : m_index + 1;
  else
    m_index = m_index == 0 || m_index > count ? count - 1 : m_index - 1;
}

bool FileWalk::OpenFile(const std::string& path) {
  const std::optional<Mp3Measure> measure = MeasureMp3File(path);
  if (!measure) return false;
  CloseFile();
  m_file.reset(std::fopen(path.c_str(), "rb"));
  if (!m_file || std::fseek(m_file.get(), long(measure->firstFrame), SEEK_SET) != 0) {
    m_file.reset();
    return false;
  }
  m_reopen = false;
  m_waitMs = kPortionPaceMs;
  m_portion.assign(std::size_t(PortionBytes(*measure)) + 1, 0);
  return true;
}

void FileWalk::ReadPortion() {
  // Needs an open file: closing empties the buffer, and its size less one would then wrap around.
  const std::size_t wanted = m_portion.size() - 1;
  const std::size_t got = std::fread(m_portion.data(), 1, wanted, m_file.get());
  if (got > 0) m_deliver(std::span(m_portion).first(got));
  // A file that ends exactly on a portion boundary may not show its end yet; the next read then
  // gets 0 bytes, delivers nothing and finishes it.
  if (got == wanted && !std::feof(m_file.get())) return;
  CloseFile();
  if (!m_flags.keepPlayed.load())
    m_list.RemoveAt(m_index);  // the next entry moves into its place
  else
    ++m_index;
  m_reopen = true;
  m_waitMs = kQuickMs;
}

void FileWalk::CloseFile() {
  m_file.reset();
  m_portion.clear();
  m_portion.shrink_to_fit();
}

}  // namespace tunebox
