// The MP3 player of a lecture room: it broadcasts a play list of MP3 files to the room (file
// play) and plays the music streamed into the room (stream play, driven by the audio client).
// Both stops stop the one player, whichever way it runs.
#pragma once

#include "port/com.h"

struct HWND__;
struct IBaseArray;

struct ZV_INTERFACE ITonejackMgr : IUnknown {
  static constexpr IID iid = "{F273DDAA-D603-411F-9A84-9AA2E2244B43}"_guid;
  // Hands bytes of an MP3 stream to the player's data input; 0 on success.
  virtual HRESULT AddMp3Data(const BYTE* data, DWORD length) = 0;  // 3
  // Prepares the player with the room as its sink and applies the two settings; each item of
  // `files` (data objects, may be null) adds its "MP3_FilePath" to the play list. Returns 0.
  virtual HRESULT AddMp3File(IBaseArray* files, LONG playLocal, LONG keepPlayed) = 0;  // 4
  // Starts broadcasting the play list; 0 on success, 1 when the player refuses.
  virtual HRESULT StartFilePlay(HWND__* owner) = 0;  // 5
  virtual HRESULT StopFilePlay() = 0;                // 6
  // True while file play was not started through this object.
  virtual BOOL IsFilePlayStopped() = 0;  // 7
  // Starts playing the data given to AddMp3Data (stream play) and marks the player playing; 0
  // on success, 1 when the player refuses (its sound output already runs).
  virtual HRESULT Start(LONG owner) = 0;  // 8
  // Stops the player and clears the mark; 0 on success.
  virtual HRESULT Stop() = 0;  // 9
  // True while stream play was not started through this object.
  virtual BOOL IsStopped() = 0;  // 10

 protected:
  ~ITonejackMgr() = default;
};
