// The lesson recorder: records a lecture to a file, taking the sound and the pictures that
// Audio and the video side hand it from their own threads while the recording mode asks for
// them. Declared up to the slots its callers use so far.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct ZV_INTERFACE IClipvaultMgr : IUnknown {
  static constexpr IID iid = "{6060D040-6DF1-4E17-A823-E5F37096682B}"_guid;
  // Slot 3: starts recording to `path`; `type` 1 teacher, otherwise student. 0 when it runs.
  virtual HRESULT StartAsFile(BSTR path, LONG type) = 0;
  // Slot 4.
  virtual HRESULT StopAsFile() = 0;
  // Slot 5: 0 none, 1 the own captured voice, 2 the received voices.
  virtual HRESULT SetAudioRecordMode(LONG mode) = 0;
  // Slot 6: 16-bit PCM of the sound format; ignored while nothing records. Always 0.
  virtual HRESULT PushAudioData(const BYTE* pcm, LONG length) = 0;
  // Slot 7: a raw RGB 5-5-5 picture of `size` bytes; ignored while nothing records.
  virtual HRESULT AddVideoData(LONG width, LONG height, LONG bitsPerPixel, LONG reserved, const BYTE* bytes,
                               LONG size) = 0;

 protected:
  ~IClipvaultMgr() = default;
};
