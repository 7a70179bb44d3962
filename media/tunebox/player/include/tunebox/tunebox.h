// The MP3 player library's C interface: one process-wide player that walks a play list of MP3
// files, paces their portions out to a sink (file mode) and decodes and plays MP3 data on the
// default sound device (file mode with play-local set, or stream mode). Paths are UTF-8.
#pragma once

#include "port/visibility.h"

struct HWND__;

extern "C" {

// Receives each portion read in file mode.
typedef void (*TuneboxFeed)(const unsigned char* data, unsigned int length);
// Kind 0 before the first portion of a start, 1 for each portion, 2 after the file walk ended.
typedef void (*TuneboxSink)(const unsigned char* data, unsigned int length, int kind);

// Stores each call-back that is not null.
ZV_API bool PlayInit(TuneboxFeed feed, TuneboxSink sink);
ZV_API bool PlayConfig(unsigned char playLocal, unsigned char keepPlayed);
ZV_API bool PlayListAdd(const char* path);
// Marks the first equal entry deleted; the file walk removes it when it reaches it.
ZV_API bool PlayListDelete(const char* path);
// Removes the first equal entry, or every entry for null.
ZV_API bool PlayListClean(const char* path);
// Mode 1 plays files, 2 plays the data given to PlayAddMp3Data. False while the sound output
// already runs.
ZV_API bool PlayStart_mp3(HWND__* owner, int mode);
ZV_API bool PlayStop_mp3();
ZV_API bool PlayNext_mp3();
ZV_API bool PlayUp_mp3();
// Queues a copy of the block for decoding; dropped while more than 20 blocks wait.
ZV_API bool PlayAddMp3Data(const unsigned char* data, unsigned int length);

}  // extern "C"
