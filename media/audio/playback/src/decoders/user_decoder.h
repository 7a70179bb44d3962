// One speaker's decoder: his encoded frames are decoded on the codec's decode thread into a
// queue of PCM chunks (320 bytes each) that the mixer pulls from. The drained flag tells the
// mixer whether new sound arrived since it last found the queue empty.
#pragma once

#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"
#include "speex/speex_codec.h"
#include "speex/speex_codec_sink.h"

namespace audio {

class ZV_TEST_API CUserDecoder final : public ISpeexCodecSink {
 public:
  // What the mixer found when it looked at the queue.
  enum class Look {
    Drained,  // nothing new since the queue was last found empty: not looked at
    Empty,    // looked at, no chunk waiting (now drained)
    Waiting,  // looked at, chunks waiting
  };

  // Starts the decode thread.
  explicit CUserDecoder(DWORD uin);
  ~CUserDecoder();
  CUserDecoder(const CUserDecoder&) = delete;
  CUserDecoder& operator=(const CUserDecoder&) = delete;

  DWORD Uin() const { return m_uin; }
  // A copy of one encoded frame, for the decode thread.
  void AddFrame(const BYTE* frame, int len);

  void OnDecodedFrame(const BYTE* pcm, int len, DWORD tag) override;

  Look LookAtQueue();
  // Whole chunks, oldest first, into `slot` until `limit` bytes are reached (the last chunk may
  // pass it) or the queue is empty; a chunk that would not fit the slot stays. The bytes pulled.
  int Pull(std::span<BYTE> slot, int limit);

 private:
  const DWORD m_uin;
  std::mutex m_lock;
  bool m_drained = true;                   // under m_lock
  std::deque<std::vector<BYTE>> m_chunks;  // under m_lock
  CSpeexCodec m_codec;                     // last: its thread stops before the queue goes
};

}  // namespace audio
