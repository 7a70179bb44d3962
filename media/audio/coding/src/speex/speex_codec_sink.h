// What a Speex codec reports to its owner, each on the thread that produced it.
#pragma once

#include "port/types.h"

namespace audio {

class ISpeexCodecSink {
 public:
  // One encoded frame (38 bytes at the codec's setting); tag 0. On the encode thread.
  virtual void OnEncodedFrame(const BYTE* data, int len, DWORD tag) {}
  // One decoded frame of 320 bytes, with the tag the frame was queued with. On the decode thread.
  virtual void OnDecodedFrame(const BYTE* pcm, int len, DWORD tag) {}

 protected:
  ~ISpeexCodecSink() = default;
};

}  // namespace audio
