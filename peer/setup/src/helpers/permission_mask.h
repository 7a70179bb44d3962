// The 64 permission bits of a long connection: bit n is bit n % 8 of byte n / 8, that is bit n
// of a little-endian 64-bit word. Bit numbers of 64 and above change nothing and test false.
#pragma once

#include "port/types.h"

namespace peerway {

using PermissionMask = UINT64;
inline constexpr unsigned kPermissionBits = 64;

// `clearFirst` empties the mask before the bit is set; false for a bit out of range.
constexpr bool SetPermission(unsigned bit, PermissionMask& mask, bool clearFirst = false) {
  if (bit >= kPermissionBits) return false;
  if (clearFirst) mask = 0;
  mask |= PermissionMask(1) << bit;
  return true;
}

// `fillFirst` sets every bit before the bit is cleared; false for a bit out of range.
constexpr bool ClearPermission(unsigned bit, PermissionMask& mask, bool fillFirst = false) {
  if (bit >= kPermissionBits) return false;
  if (fillFirst) mask = ~PermissionMask(0);
  mask &= ~(PermissionMask(1) << bit);
  return true;
}

constexpr bool HasPermission(unsigned bit, PermissionMask mask) { return bit < kPermissionBits && (mask >> bit) & 1; }

}  // namespace peerway
