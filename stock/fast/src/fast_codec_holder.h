// A data class's one FAST codec: made on first use, destroyed with the class.
#pragma once

#include "port/visibility.h"

struct FastCodec;

namespace stock {

class ZV_TEST_API CFastCodecHolder {
 public:
  CFastCodecHolder() = default;
  ~CFastCodecHolder();
  CFastCodecHolder(const CFastCodecHolder&) = delete;
  CFastCodecHolder& operator=(const CFastCodecHolder&) = delete;

  // The codec, made on the first call; null when it cannot be made.
  FastCodec* GetCodec();
  void DestroyCodec();

 private:
  FastCodec* m_codec = nullptr;
};

}  // namespace stock
