/*
 * Writes encoded frames as marked records and cuts them out of a chunked byte stream again. Feed
 * appends to one buffer, scans it from the front and moves what it hasn't used back to the start,
 * so a record may be spread over several calls.
 */
#include "records/voice_record.h"

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

constexpr BYTE kHead[] = {0x26, 0x26, 0x2A, 0x2A};
constexpr BYTE kTail[] = {0x40, 0x40};
constexpr DWORD kLengthOffset = 4;
constexpr DWORD kFrameOffset = 8;

DWORD ReadLittleEndian(const BYTE* p) {
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

}  // namespace

QByteArray MakeVoiceRecord(const BYTE* frame, DWORD length) {
  // Subtracts from the limit instead of adding to length, which could wrap: the longest frame that
  // passes has 10,230 bytes.
  if (length > kMaxRecordLength - kRecordOverhead) return {};
  const DWORD recordLength = length + kRecordOverhead;
  QByteArray record;
  record.reserve(int(recordLength));
  record.append(reinterpret_cast<const char*>(kHead), sizeof kHead);
  for (int shift = 0; shift < 32; shift += 8) record.append(char(BYTE(recordLength >> shift)));
  record.append(reinterpret_cast<const char*>(frame), int(length));
  record.append(reinterpret_cast<const char*>(kTail), sizeof kTail);
  return record;
}

void CRecordReader::Feed(const BYTE* chunk, DWORD length, const FrameSink& deliver) {
  const DWORD taken = std::min(length, kBufferSize - m_fill);
  if (taken > 0) std::memcpy(m_buffer.data() + m_fill, chunk, taken);
  m_fill += taken;

  DWORD position = 0;
  bool delivered = false;
  // position never passes m_fill, so the unsigned difference can't wrap; ten bytes are enough to
  // read the head and the length.
  while (m_fill - position >= kRecordOverhead) {
    const BYTE* at = m_buffer.data() + position;
    const DWORD recordLength = ReadLittleEndian(at + kLengthOffset);
    // A record longer than the buffer could never arrive whole: it is no record.
    if (std::memcmp(at, kHead, sizeof kHead) != 0 || recordLength < kRecordOverhead || recordLength > kBufferSize) {
      ++position;
      continue;
    }
    if (m_fill - position < recordLength) break;  // the rest comes with a later chunk
    if (std::memcmp(at + recordLength - sizeof kTail, kTail, sizeof kTail) == 0) {
      // The frame pointer leads into m_buffer and holds only during the call, since the bytes are
      // moved afterwards.
      deliver(at + kFrameOffset, recordLength - kRecordOverhead);
      position += recordLength;
      delivered = true;
    } else if (!delivered) {
      ++position;
    } else {
      // Once this call has delivered a frame, a bad tail ends the scan. The bytes stay buffered,
      // and the next Feed starts with delivered false and steps past them.
      break;
    }
  }
  std::memmove(m_buffer.data(), m_buffer.data() + position, m_fill - position);
  m_fill -= position;
}

}  // namespace audio
