/*
 * Makes the codec on first request and reuses it until DestroyCodec, after which GetCodec makes a
 * new one.
 */
#include "fast_codec_holder.h"

#include "fast_codec.h"

namespace stock {

CFastCodecHolder::~CFastCodecHolder() { DestroyCodec(); }

FastCodec* CFastCodecHolder::GetCodec() {
  if (!m_codec) m_codec = fast_create_codec();
  return m_codec;
}

void CFastCodecHolder::DestroyCodec() {
  if (m_codec) fast_destroy_codec(m_codec);
  m_codec = nullptr;
}

}  // namespace stock
