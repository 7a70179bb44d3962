// The screen-capture and hot-key sinks of a chat window: registered with the core while the
// window lives, forwarding each event to the window's OnCaptureDone and OnHotKeyChanged.
#pragma once

#include "interfaces/camera.h"
#include "interfaces/hot_keys.h"
#include "port/com.h"
#include "shared/cs_cmd.h"

namespace talkpane {

template <class Owner>
class WindowSinks final : public ComObject<WindowSinks<Owner>, SingleThreadCount, ICameraSink, IHotKeySink> {
 public:
  explicit WindowSinks(Owner* owner) : m_owner(owner) {}

  HRESULT OnCaptureDone(LONG flag) override {
    if (m_owner) m_owner->OnCaptureDone(flag);
    return S_OK;
  }
  HRESULT OnHotKeyChanged(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD key) override {
    if (m_owner) m_owner->OnHotKeyChanged(ToQString(name), usesDefault, modifiers, key);
    return S_OK;
  }

  // Registers the sinks of `owner` under both interfaces.
  static ComPtr<IUnknown> Register(Owner* owner) {
    auto sinks = WindowSinks::Make(owner);
    ComPtr<IUnknown> held(static_cast<ICameraSink*>(sinks.get()));
    (void)CsCmd::RegisterExtension(uuidof<ICameraSink>(), nullptr, static_cast<ICameraSink*>(sinks.get()));
    (void)CsCmd::RegisterExtension(uuidof<IHotKeySink>(), nullptr, static_cast<IHotKeySink*>(sinks.get()));
    return held;
  }
  // Unregisters what Register gave and lets the owner go; an empty pointer is left alone.
  static void Unregister(ComPtr<IUnknown>& held) {
    if (!held) return;
    auto* sinks = static_cast<WindowSinks*>(static_cast<ICameraSink*>(held.get()));
    sinks->m_owner = nullptr;
    (void)CsCmd::UnregisterExtension(uuidof<ICameraSink>(), static_cast<ICameraSink*>(sinks));
    (void)CsCmd::UnregisterExtension(uuidof<IHotKeySink>(), static_cast<IHotKeySink*>(sinks));
    held = {};
  }

 private:
  Owner* m_owner;
  ~WindowSinks() = default;
};

}  // namespace talkpane
