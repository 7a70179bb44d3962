// The order in which a file receiver applies the peer's `PT_CONTROL` packets (pause,
// resume): a control is late when its "wSeq" is not above the last applied one, unless the
// sequence wrapped around or the last one is over a minute old.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

class ZV_TEST_API CReceivedControlOrder {
 public:
  bool IsLate(WORD seq, UINT64 nowSeconds) const;
  void Applied(WORD seq, UINT64 nowSeconds);
  // -1 while none was applied.
  int LastSeq() const { return m_hasLast ? int(m_lastSeq) : -1; }

 private:
  bool m_hasLast = false;
  WORD m_lastSeq = 0;
  UINT64 m_lastSeconds = 0;
};

}  // namespace peerway
