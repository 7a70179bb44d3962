// The chunk bit set.
#include "chunk_bitmap.h"

#include <algorithm>

#include "file_packets.h"

namespace peerway {

// Keeps one bit per chunk with a running count of set bits, so asking whether all are set needs no
// scan. Bits change through Set, which SetRange repeats, and no method clears one, so the count
// stays exact. The forward searches for a clear bit share ClearFrom.
CChunkBitmap::CChunkBitmap(DWORD bitCount) : m_bitCount(bitCount), m_bytes((std::size_t(bitCount) + 7) / 8, 0) {}

bool CChunkBitmap::Set(DWORD index) {
  if (index >= m_bitCount) return false;
  BYTE& byte = m_bytes[index / 8];
  const BYTE bit = BYTE(1u << (index % 8));
  if (!(byte & bit)) {
    byte |= bit;
    ++m_setCount;
  }
  return true;
}

void CChunkBitmap::SetRange(DWORD first, DWORD last) {
  const auto [low, high] = std::minmax(first, last);
  for (DWORD index = low; index <= high && index < m_bitCount; ++index) (void)Set(index);
}

bool CChunkBitmap::Test(DWORD index) const {
  return index < m_bitCount && (m_bytes[index / 8] & (1u << (index % 8))) != 0;
}

bool CChunkBitmap::RangeSet(DWORD first, DWORD last) const {
  const auto [low, high] = std::minmax(first, last);
  // The end test follows the bit test, so a high of 0xFFFFFFFF cannot wrap index past it.
  for (DWORD index = low;; ++index) {
    if (!Test(index)) return false;
    if (index == high) return true;
  }
}

bool CChunkBitmap::ClearFrom(DWORD from, DWORD* index) const {
  for (UINT64 i = from; i < m_bitCount;) {
    // Unused bits of a partial last byte stay 0, so it is never skipped: with 10 bits, byte 1 is
    // at most 0x03.
    if (i % 8 == 0 && m_bytes[i / 8] == 0xFF) {
      i += 8;  // a full byte holds no clear bit
      continue;
    }
    if (!Test(DWORD(i))) {
      *index = DWORD(i);
      return true;
    }
    ++i;
  }
  return false;
}

bool CChunkBitmap::FirstClear(DWORD* index) const { return !AllSet() && ClearFrom(0, index); }

bool CChunkBitmap::NextClear(DWORD after, DWORD* index) const {
  return after < m_bitCount && ClearFrom(after + 1, index);
}

bool CChunkBitmap::GapBelow(DWORD high, DWORD low, DWORD* start) const {
  if (low >= high || high >= m_bitCount || Test(high)) return false;
  DWORD index = high;
  while (index > low && !Test(index - 1)) --index;
  *start = index;
  return true;
}

DWORD RunEndBefore(const CChunkBitmap& received, DWORD index) {
  constexpr DWORD kRun = 5;
  // The first test keeps index - kRun from wrapping below 0; index 5 tests bits 0 to 4 and gives
  // 4.
  if (index < kRun || !received.RangeSet(index - kRun, index - 1)) return kNoRunEnd;
  return index - 1;
}

}  // namespace peerway
