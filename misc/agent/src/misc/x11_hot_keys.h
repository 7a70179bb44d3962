// The pure parts of grabbing hot keys on X11: which key symbol a virtual key stands for,
// which X modifier mask a combination asks for, and the masks grabbed so that a key works
// whether Caps Lock and Num Lock are on or off.
#pragma once

#include <cstdint>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix::x11 {

// X's core modifier bits.
inline constexpr std::uint16_t kShiftMask = 0x0001;
inline constexpr std::uint16_t kLockMask = 0x0002;
inline constexpr std::uint16_t kControlMask = 0x0004;
inline constexpr std::uint16_t kMod1Mask = 0x0008;  // Alt
inline constexpr std::uint16_t kModifierBits = 0x00FF;

// The key symbol of a virtual key (lower-case for letters), 0 when it has none.
ZV_TEST_API std::uint32_t KeySymFromVirtualKey(UINT virtualKey);
// The X mask of the system's modifier flags (alt 1, control 2, shift 4).
ZV_TEST_API std::uint16_t ModifierMask(UINT modifiers);
// `mask` alone and with Caps Lock, Num Lock and both (no Num Lock forms without its mask).
ZV_TEST_API std::vector<std::uint16_t> LockVariants(std::uint16_t mask, std::uint16_t numLockMask);
// The modifiers of a key event with the lock keys and the pointer buttons taken off.
ZV_TEST_API std::uint16_t PressedModifiers(std::uint16_t state, std::uint16_t numLockMask);

}  // namespace sundrix::x11
