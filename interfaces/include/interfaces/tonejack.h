// The MP3 player that plays the music streamed into a lecture room, as the audio client
// drives it.
#pragma once

#include "port/com.h"

struct IBaseArray;

struct ZV_INTERFACE ITonejackMgr : IUnknown {
  static constexpr IID iid = "{F273DDAA-D603-411F-9A84-9AA2E2244B43}"_guid;
  // Hands bytes of an MP3 stream to the player's data input; 0 on success.
  virtual HRESULT AddMp3Data(const BYTE* data, DWORD length) = 0;  // 3
  // With no list it only initialises the player and applies the two settings.
  virtual HRESULT AddMp3File(IBaseArray* files, LONG first, LONG second) = 0;  // 4
  virtual HRESULT Unused5() = 0;                                               // 5
  virtual HRESULT Unused6() = 0;                                               // 6
  virtual HRESULT Unused7() = 0;                                               // 7
  // Starts playing and marks the player playing; 0 on success, 1 on failure.
  virtual HRESULT Start(LONG value) = 0;  // 8
  // Stops playing and clears the mark; 0 on success, 1 on failure.
  virtual HRESULT Stop() = 0;  // 9
  // True while the player is not marked playing.
  virtual BOOL IsStopped() = 0;  // 10

 protected:
  ~ITonejackMgr() = default;
};
