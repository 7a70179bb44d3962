// The receiver's order of controls.
#include "control_order.h"

namespace peerway {
namespace {
// Judges a control by its sequence number and the age of the last one; IsLate changes nothing, so
// callers record applied controls through Applied.
constexpr WORD kWrapBelow = 5;
constexpr WORD kWrapAbove = 65530;
constexpr UINT64 kControlMemorySeconds = 60;
}  // namespace

bool CReceivedControlOrder::IsLate(WORD seq, UINT64 nowSeconds) const {
  if (!m_hasLast || seq > m_lastSeq) return false;
  // A wrap: 2 after 65533 is newer, not late.
  if (seq < kWrapBelow && m_lastSeq > kWrapAbove) return false;
  return nowSeconds - m_lastSeconds <= kControlMemorySeconds;
}

void CReceivedControlOrder::Applied(WORD seq, UINT64 nowSeconds) {
  m_hasLast = true;
  m_lastSeq = seq;
  m_lastSeconds = nowSeconds;
}

}  // namespace peerway
