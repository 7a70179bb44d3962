// The library's C interface over the process-wide player.
#include <cstring>

#include "player/player.h"
#include "tunebox/tunebox.h"

using tunebox::ProcessPlayer;
using tunebox::WalkCommand;

bool PlayInit(TuneboxFeed, TuneboxSink sink) {
  ProcessPlayer().SetSink(sink);
  return true;
}

bool PlayConfig(unsigned char playLocal, unsigned char keepPlayed) {
  ProcessPlayer().Configure(playLocal != 0, keepPlayed != 0);
  return true;
}

bool PlayListAdd(const char* path) {
  // Null is refused here because the list takes a std::string, which cannot be built from a null
  // pointer.
  if (!path) return false;
  ProcessPlayer().List().Add(path);
  return true;
}

// True even when no entry equals the path; only null fails.
bool PlayListDelete(const char* path) {
  if (!path) return false;
  ProcessPlayer().List().MarkDeleted(path);
  return true;
}

bool PlayListClean(const char* path) {
  ProcessPlayer().List().Clean(path ? std::optional<std::string>(path) : std::nullopt);
  return true;
}

bool PlayStart_mp3(HWND__*, int mode) { return ProcessPlayer().Start(mode); }

bool PlayStop_mp3() {
  ProcessPlayer().Stop();
  return true;
}

bool PlayNext_mp3() {
  // Only stores the command. The file thread takes it after its current wait, and a second command
  // before then replaces the first.
  ProcessPlayer().Command(WalkCommand::Next);
  return true;
}

bool PlayUp_mp3() {
  ProcessPlayer().Command(WalkCommand::Previous);
  return true;
}

bool PlayAddMp3Data(const unsigned char* data, unsigned int length) {
  // Null with a non-zero length is skipped, as there is nothing to copy from. A dropped block
  // still returns true.
  if (data || length == 0) (void)ProcessPlayer().AddData({data, length});
  return true;
}
