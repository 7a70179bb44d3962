// The speakers being decoded: one CUserDecoder per Uin, each forgotten a second after his last
// frame, at most CSpeakerMap's limit at once.
#pragma once

#include "decoders/user_decoder.h"
#include "speakers/speaker_map.h"

namespace audio {

class ZV_TEST_API CUserDecoderMap : public CSpeakerMap<CUserDecoder> {
 public:
  using CSpeakerMap::CSpeakerMap;

  // A received encoded frame for the speaker's decoder, made for a new speaker while the map
  // has room. False when the frame was dropped.
  bool Receive(const BYTE* frame, int len, DWORD uin);
};

}  // namespace audio
