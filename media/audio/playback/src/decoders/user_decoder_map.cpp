/*
 * Turns away null and empty frames before Deliver, so that they cannot create a decoder for a new
 * speaker.
 */
#include "decoders/user_decoder_map.h"

#include <memory>

namespace audio {

bool CUserDecoderMap::Receive(const BYTE* frame, int len, DWORD uin) {
  if (!frame || len <= 0) return false;
  return Deliver(
      uin, [uin] { return std::make_unique<CUserDecoder>(uin); },
      [frame, len](CUserDecoder& decoder) { decoder.AddFrame(frame, len); });
}

}  // namespace audio
