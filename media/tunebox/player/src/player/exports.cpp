// The library's C interface over the process-wide player.
#include <cstring>

#include "player/player.h"
#include "tunebox/tunebox.h"

using tunebox::processPlayer;
using tunebox::WalkCommand;

bool PlayInit(TuneboxFeed, TuneboxSink sink) {
  processPlayer().setSink(sink);
  return true;
}

bool PlayConfig(unsigned char playLocal, unsigned char keepPlayed) {
  processPlayer().Configure(playLocal != 0, keepPlayed != 0);
  return true;
}

bool PlayListAdd(const char* path) {
  if (!path) return false;
  processPlayer().playList().add(path);
  return true;
}

bool PlayListDelete(const char* path) {
  if (!path) return false;
  processPlayer().playList().MarkDeleted(path);
  return true;
}

bool PlayListClean(const char* path) {
  processPlayer().playList().clean(path ? std::optional<std::string>(path) : std::nullopt);
  return true;
}

bool PlayStart_mp3(HWND__*, int mode) { return processPlayer().start(mode); }

bool PlayStop_mp3() {
  processPlayer().stop();
  return true;
}

bool PlayNext_mp3() {
  processPlayer().command(WalkCommand::Next);
  return true;
}

bool PlayUp_mp3() {
  processPlayer().command(WalkCommand::Previous);
  return true;
}

bool PlayAddMp3Data(const unsigned char* data, unsigned int length) {
  if (data || length == 0) (void)processPlayer().addData({data, length});
  return true;
}
