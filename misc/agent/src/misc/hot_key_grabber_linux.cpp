// Hot keys on X11: passive key grabs on the root windows (the user-interface layer's), and
// each grabbed key press turned into WM_HOTKEY for the grabbing window.
// Each combination is grabbed with and without Caps Lock and Num Lock, so that the lock keys
// do not change what the user has to press.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "misc/hot_key_grabber.h"
#include "misc/x11_hot_keys.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "port/ui/x11_key_grabs.h"

namespace sundrix {

namespace {

constexpr std::uint32_t kNumLockKeySym = 0xFF7F;

class NoHotKeyGrabber final : public HotKeyGrabber {
 public:
  bool Grab(HWND, int, UINT, UINT) override { return false; }
  void Release(HWND, int) override {}
  void ReleaseAll(HWND) override {}
};

class X11HotKeyGrabber final : public HotKeyGrabber {
 public:
  X11HotKeyGrabber()
      : m_keys(port::ui::X11KeyGrabs::OfDesktop(
            [this](std::uint8_t code, std::uint16_t state) { return OnPress(code, state); })) {
    if (m_keys) m_numLockMask = m_keys->ModifierOf(kNumLockKeySym);
  }
  // False off X11, where nothing can be grabbed.
  bool IsGrabbing() const { return m_keys != nullptr; }
  // Once the application has gone, its connection and the grabs went with it.
  ~X11HotKeyGrabber() override {
    if (!m_keys) return;
    while (!m_grabs.empty()) Ungrab(m_grabs.size() - 1);
    m_keys->Flush();
  }

  bool Grab(HWND window, int id, UINT modifiers, UINT virtualKey) override {
    Release(window, id);
    const std::uint32_t keySym = x11::KeySymFromVirtualKey(virtualKey);
    const std::uint16_t mask = x11::ModifierMask(modifiers);
    if (!window || !keySym || !mask) return false;
    Entry entry{window, id, modifiers, virtualKey, mask, m_keys->KeyCodes(keySym)};
    if (entry.codes.empty()) return false;
    const bool granted = m_keys->Grab(entry.codes, x11::LockVariants(mask, m_numLockMask));
    m_grabs.push_back(std::move(entry));
    if (!granted) {  // held by another program: give back the forms that were taken
      Ungrab(m_grabs.size() - 1);
      m_keys->Sync();
      return false;
    }
    return true;
  }

  void Release(HWND window, int id) override {
    ReleaseWhere([&](const Entry& entry) { return entry.window == window && entry.id == id; });
  }
  void ReleaseAll(HWND window) override {
    ReleaseWhere([&](const Entry& entry) { return entry.window == window; });
  }

 private:
  struct Entry {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
    std::uint16_t mask;
    std::vector<std::uint8_t> codes;
  };

  bool OnPress(std::uint8_t code, std::uint16_t state) const {
    const std::uint16_t pressed = x11::PressedModifiers(state, m_numLockMask);
    for (const Entry& entry : m_grabs) {
      if (entry.mask != pressed || std::find(entry.codes.begin(), entry.codes.end(), code) == entry.codes.end())
        continue;
      (void)PostMessage(entry.window, WM_HOTKEY, WPARAM(entry.id),
                        MAKELPARAM(WORD(entry.modifiers), WORD(entry.virtualKey)));
      return true;
    }
    return false;
  }

  template <typename Match>
  void ReleaseWhere(Match match) {
    bool released = false;
    for (std::size_t i = m_grabs.size(); i-- > 0;)
      if (match(m_grabs[i])) {
        Ungrab(i);
        released = true;
      }
    if (released) m_keys->Sync();
  }

  void Ungrab(std::size_t index) {
    const Entry& entry = m_grabs[index];
    m_keys->Ungrab(entry.codes, x11::LockVariants(entry.mask, m_numLockMask));
    m_grabs.erase(m_grabs.begin() + std::ptrdiff_t(index));
  }

  std::unique_ptr<port::ui::X11KeyGrabs> m_keys;
  std::uint16_t m_numLockMask = 0;
  std::vector<Entry> m_grabs;
};

std::shared_ptr<HotKeyGrabber> MakeGrabber() {
  auto grabber = std::make_shared<X11HotKeyGrabber>();
  if (grabber->IsGrabbing()) return grabber;
  return std::make_shared<NoHotKeyGrabber>();
}

}  // namespace

std::shared_ptr<HotKeyGrabber> DesktopHotKeyGrabber() {
  static std::weak_ptr<HotKeyGrabber> current;
  std::shared_ptr<HotKeyGrabber> grabber = current.lock();
  if (!grabber) {
    grabber = MakeGrabber();
    current = grabber;
  }
  return grabber;
}

}  // namespace sundrix
