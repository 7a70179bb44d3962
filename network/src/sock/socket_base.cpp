/*
 * Drops references with a compare-and-swap loop, so a count of 0 never wraps round, and the caller
 * that moves it from 1 to 0 destroys the object.
 */
#include "network/socket_base.h"

ULONG VRefObject::Release() {
  ULONG current = m_refs.load(std::memory_order_relaxed);
  do {
    if (current == 0) return 0;  // releasing an object nobody holds does nothing
  } while (!m_refs.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel));
  if (current == 1) Destroy();
  // Computed from the local copy, because the object may be gone by now.
  return current - 1;
}

void VRefObject::Destroy() { delete this; }

VRefObject::~VRefObject() = default;
