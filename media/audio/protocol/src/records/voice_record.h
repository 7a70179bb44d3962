// The record stream inside a sender's voice chunks: each encoded frame travels as
// "&&**", its length + 10 (4 bytes, little-endian), the frame and "@@". The stream is cut into
// chunks without regard to records, so a receiver reassembles it.
#pragma once

#include <array>
#include <functional>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

inline constexpr DWORD kRecordOverhead = 10;
// The longest record a sender may write.
inline constexpr DWORD kMaxRecordLength = 10240;

// The record of one frame; empty for a frame too long for a record.
ZV_TEST_API QByteArray MakeVoiceRecord(const BYTE* frame, DWORD length);

// One sender's reassembly: chunks go in, whole frames come out. A record is taken only when its
// head, a length that fits the buffer and its tail line up; anything else is skipped a byte at
// a time until the next head marker.
class ZV_TEST_API CRecordReader {
 public:
  static constexpr DWORD kBufferSize = 10000;
  using FrameSink = std::function<void(const BYTE* frame, DWORD length)>;

  // Appends what of the chunk fits the buffer (the rest is dropped) and delivers every whole
  // record; a record whose end has not arrived stays for the next chunk.
  void Feed(const BYTE* chunk, DWORD length, const FrameSink& deliver);
  DWORD Buffered() const { return m_fill; }

 private:
  std::array<BYTE, kBufferSize> m_buffer{};
  DWORD m_fill = 0;
};

}  // namespace audio
