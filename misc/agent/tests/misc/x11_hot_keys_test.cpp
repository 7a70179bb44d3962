// What an X11 grab is made of: the key symbol of a virtual key, the X modifier mask, the lock
// variants grabbed beside it, and the modifiers of a key press that must match a grab.
#include <gtest/gtest.h>

#include "misc/global_atoms.h"
#include "misc/x11_hot_keys.h"
#include "port/ui/winuser.h"

namespace misc_test {
namespace {

using namespace sundrix::x11;

TEST(X11HotKeys, VirtualKeysBecomeTheirKeySymbols) {
  const struct {
    UINT virtualKey;
    std::uint32_t keySym;
  } cases[] = {
      {'Z', 'z'},        {'D', 'd'},           {'A', 'a'},          {'0', '0'},        {'9', '9'},
      {VK_F1, 0xFFBE},   {VK_F1 + 11, 0xFFC9}, {VK_RETURN, 0xFF0D}, {VK_SPACE, 0x20},  {VK_ESCAPE, 0xFF1B},
      {VK_HOME, 0xFF50}, {VK_DELETE, 0xFFFF},  {VK_LEFT, 0xFF51},   {VK_NEXT, 0xFF56}, {0, 0},
      {0xBA, 0},  // no symbol
  };
  for (const auto& c : cases) EXPECT_EQ(KeySymFromVirtualKey(c.virtualKey), c.keySym) << "vk " << c.virtualKey;
}

TEST(X11HotKeys, GrabFlagsBecomeCoreModifierBits) {
  EXPECT_EQ(ModifierMask(0), 0);
  EXPECT_EQ(ModifierMask(1), kMod1Mask);     // alt
  EXPECT_EQ(ModifierMask(2), kControlMask);  // control
  EXPECT_EQ(ModifierMask(4), kShiftMask);    // shift
  EXPECT_EQ(ModifierMask(7), kMod1Mask | kControlMask | kShiftMask);
}

TEST(X11HotKeys, EachGrabCoversCapsLockAndNumLock) {
  constexpr std::uint16_t numLock = 0x10;  // Mod2 in the usual mapping
  const std::uint16_t mask = kControlMask | kShiftMask;
  EXPECT_EQ(LockVariants(mask, numLock),
            (std::vector<std::uint16_t>{mask, std::uint16_t(mask | kLockMask), std::uint16_t(mask | numLock),
                                        std::uint16_t(mask | numLock | kLockMask)}));
  EXPECT_EQ(LockVariants(mask, 0), (std::vector<std::uint16_t>{mask, std::uint16_t(mask | kLockMask)}))
      << "a keyboard without Num Lock";
}

TEST(X11HotKeys, APressMatchesWithLocksAndButtonsTakenOff) {
  constexpr std::uint16_t numLock = 0x10;
  constexpr std::uint16_t button1 = 0x100;
  EXPECT_EQ(PressedModifiers(kControlMask | kShiftMask | kLockMask | numLock | button1, numLock),
            kControlMask | kShiftMask);
  // Another modifier (Super, Mod4) keeps the press from matching control + shift.
  EXPECT_EQ(PressedModifiers(kControlMask | kShiftMask | 0x40, numLock), kControlMask | kShiftMask | 0x40);
}

TEST(GlobalAtoms, ANameKeepsItsIdentifierUntilItsLastUseGoes) {
  using namespace sundrix;
  const ATOM first = GlobalAddAtom(QStringLiteral("test_atom_one"));
  ASSERT_GE(first, 0xC000);
  EXPECT_EQ(GlobalAddAtom(QStringLiteral("TEST_ATOM_ONE")), first) << "names compare without case";
  const ATOM second = GlobalAddAtom(QStringLiteral("test_atom_two"));
  EXPECT_NE(second, first);
  EXPECT_EQ(GlobalAddAtom(QString()), 0);

  GlobalDeleteAtom(first);
  EXPECT_EQ(GlobalFindAtom(QStringLiteral("test_atom_one")), first) << "one use is left";
  GlobalDeleteAtom(first);
  EXPECT_EQ(GlobalFindAtom(QStringLiteral("test_atom_one")), 0);
  GlobalDeleteAtom(first);  // unknown by now: ignored
  EXPECT_EQ(GlobalFindAtom(QStringLiteral("test_atom_two")), second);
  GlobalDeleteAtom(second);
}

}  // namespace
}  // namespace misc_test
