// Where the capture side hands captured sound, on its capture thread.
#pragma once

#include "port/types.h"

namespace audio {

class ISoundInPutSink {
 public:
  virtual void OnSoundInPutData(const BYTE* pcm, int len) = 0;

 protected:
  ~ISoundInPutSink() = default;
};

}  // namespace audio
