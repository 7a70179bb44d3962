// The library's C interface over the process-wide player.
#include <cstring>

#include "player/player.h"
#include "tunebox/tunebox.h"

using tunebox::processPlayer;
using tunebox::WalkCommand;

bool PlayInit(TuneboxFeed, TuneboxSink sink) {
  processPlayer().SetSink(sink);
  return true;
}

bool PlayConfig(unsigned char playLocal, unsigned char keepPlayed) {
  processPlayer().Configure(playLocal != 0, keepPlayed != 0);
  return true;
}

bool PlayListAdd(const char* path) {
  if (!path) return false;
  processPlayer().List().Add(path);
  return true;
}

bool PlayListDelete(const char* path) {
  if (!path) return false;
  processPlayer().List().MarkDeleted(path);
  return true;
}

bool PlayListClean(const char* path) {
  processPlayer().List().Clean(path ? std::optional<std::string>(path) : std::nullopt);
  return true;
}

bool PlayStart_mp3(HWND__*, int mode) { return processPlayer().Start(mode); }

bool PlayStop_mp3() {
  processPlayer().Stop();
  return true;
}

bool PlayNext_mp3() {
  processPlayer().Command(WalkCommand::Next);
  return true;
}

bool PlayUp_mp3() {
  processPlayer().Command(WalkCommand::Previous);
  return true;
}

bool PlayAddMp3Data(const unsigned char* data, unsigned int length) {
  if (data || length == 0) (void)processPlayer().AddData({data, length});
  return true;
}
