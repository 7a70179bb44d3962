// The lesson recorder: records a lecture to an AVI file, taking the sound and the pictures that
// Audio and Fauxcam hand it from their own threads while the recording mode asks for them.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

inline constexpr CLSID CLSID_CClipvaultMgr = "{BD767011-816D-47DC-8C0F-D3F9DDB547A6}"_guid;

struct ZV_INTERFACE IClipvaultMgr : IUnknown {
  static constexpr IID iid = "{6060D040-6DF1-4E17-A823-E5F37096682B}"_guid;
  // Slot 3: starts recording to `path`; `type` 1 teacher, otherwise student. 0 when it runs.
  virtual HRESULT StartAsFile(BSTR path, LONG type) = 0;
  // Slot 4: 0 when stopped, 1 when nothing recorded or a service was missing.
  virtual HRESULT StopAsFile() = 0;
  // Slot 5: 0 none, 1 the own captured voice, 2 the received voices. 1 without Audio's service.
  virtual HRESULT SetAudioRecordMode(LONG mode) = 0;
  // Slot 6: 16-bit PCM of the sound format; ignored while nothing records. Always 0.
  virtual HRESULT PushAudioData(const BYTE* pcm, LONG length) = 0;
  // Slot 7: a raw RGB 5-5-5 picture of `size` bytes; ignored while nothing records. Always 0.
  virtual HRESULT PushVideoFrame(LONG width, LONG height, LONG bitsPerPixel, LONG reserved, const BYTE* bytes,
                                 LONG size) = 0;
  // Slot 8: nothing to register here; always 0.
  virtual HRESULT RegisterFilters() = 0;
  // Slot 9: 0 when everything a recording needs is there, else 1.
  virtual HRESULT CheckComponents() = 0;

 protected:
  ~IClipvaultMgr() = default;
};
