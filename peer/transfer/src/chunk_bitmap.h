// One bit per full chunk of a file: which chunks the peer acknowledged (sender, sliding
// window) or which arrived (writer). Indexes at or past the bit count are never set.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

class ZV_TEST_API CChunkBitmap {
 public:
  explicit CChunkBitmap(DWORD bitCount);

  DWORD BitCount() const { return m_bitCount; }
  DWORD SetCount() const { return m_setCount; }

  // False for an index at or past the count; a bit already set is not counted again.
  bool Set(DWORD index);
  // Every bit from the lower to the higher of the two, skipping those past the count.
  void SetRange(DWORD first, DWORD last);
  // False past the count.
  bool Test(DWORD index) const;
  bool AllSet() const { return m_setCount == m_bitCount; }
  // Whether every bit from the lower to the higher of the two is set; false when one is
  // clear or the range reaches the count.
  bool RangeSet(DWORD first, DWORD last) const;

  // The lowest clear bit; false when every bit is set or there are none.
  [[nodiscard]] bool FirstClear(DWORD* index) const;
  // The lowest clear bit above `after`; false when there is none.
  [[nodiscard]] bool NextClear(DWORD after, DWORD* index) const;
  // The gap that ends at `high` and lies within `low` (below high) to `high` (below the
  // count): false when bit `high` is set; otherwise the index just above the highest set bit
  // below it, or `low` when the whole range is clear.
  [[nodiscard]] bool GapBelow(DWORD high, DWORD low, DWORD* start) const;

 private:
  // The lowest clear bit at or above `from`.
  bool ClearFrom(DWORD from, DWORD* index) const;

  DWORD m_bitCount;
  DWORD m_setCount = 0;
  std::vector<BYTE> m_bytes;  // bit i in byte i / 8, weight 2^(i mod 8)
};

// The run end of a `PT_RE_DATA` for chunk `index`: index - 1 when the index is above 4 and
// the five chunks before it are all present, else kNoRunEnd.
ZV_TEST_API DWORD RunEndBefore(const CChunkBitmap& received, DWORD index);

}  // namespace peerway
