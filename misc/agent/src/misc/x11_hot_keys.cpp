/*
 * Translates key and modifier codes into X11's terms; the functions keep no state. For a grab,
 * KeySymFromVirtualKey gives the symbol, ModifierMask the modifiers, and LockVariants spreads that
 * mask over the lock key states. For a key event, PressedModifiers takes the lock bits off again,
 * so that its result can be compared with the plain mask.
 */
#include "misc/x11_hot_keys.h"

#include <Qt>

#include "port/ui/winuser.h"

namespace sundrix::x11 {

namespace {

struct KeySymOfQtKey {
  int qtKey;
  std::uint32_t keySym;
};

constexpr KeySymOfQtKey kKeySyms[] = {
    {Qt::Key_Backspace, 0xFF08}, {Qt::Key_Tab, 0xFF09},    {Qt::Key_Return, 0xFF0D},   {Qt::Key_Escape, 0xFF1B},
    {Qt::Key_Home, 0xFF50},      {Qt::Key_Left, 0xFF51},   {Qt::Key_Up, 0xFF52},       {Qt::Key_Right, 0xFF53},
    {Qt::Key_Down, 0xFF54},      {Qt::Key_PageUp, 0xFF55}, {Qt::Key_PageDown, 0xFF56}, {Qt::Key_End, 0xFF57},
    {Qt::Key_Insert, 0xFF63},    {Qt::Key_Delete, 0xFFFF},
};

constexpr std::uint32_t kKeySymF1 = 0xFFBE;

}  // namespace

std::uint32_t KeySymFromVirtualKey(UINT virtualKey) {
  const int key = QtKeyFromVirtualKey(virtualKey);
  // Letters are tested before the printable range that contains them; otherwise Key_A would give
  // 0x41 instead of the lower-case 0x61.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint32_t('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kKeySymF1 + std::uint32_t(key - Qt::Key_F1);
  // Printable Latin-1 keys carry their symbol's number.
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return std::uint32_t(key);
  for (const KeySymOfQtKey& entry : kKeySyms)
    if (entry.qtKey == key) return entry.keySym;
  return 0;
}

std::uint16_t ModifierMask(UINT modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & 0x0001) mask |= kMod1Mask;
  if (modifiers & 0x0002) mask |= kControlMask;
  if (modifiers & 0x0004) mask |= kShiftMask;
  return mask;
}

std::vector<std::uint16_t> LockVariants(std::uint16_t mask, std::uint16_t numLockMask) {
  std::vector<std::uint16_t> variants{mask, std::uint16_t(mask | kLockMask)};
  // A Num Lock mask of zero, or equal to Caps Lock, would only repeat the two masks already
  // listed.
  if (numLockMask != 0 && numLockMask != kLockMask) {
    variants.push_back(std::uint16_t(mask | numLockMask));
    variants.push_back(std::uint16_t(mask | numLockMask | kLockMask));
  }
  return variants;
}

std::uint16_t PressedModifiers(std::uint16_t state, std::uint16_t numLockMask) {
  // With Num Lock at 0x0010, a state of 0x0116 becomes 0x0004, Control alone.
  return std::uint16_t(state & kModifierBits & ~(kLockMask | numLockMask));
}

}  // namespace sundrix::x11
