// The two global hot keys, "PickUpMsg" (bring up the waiting message) and "Camera" (screen
// capture): their current and default combinations, their grabs on the hidden hot-key
// window, the user's choice in the local registry database, the change event to listening
// modules, and a key press as an item on the data route "hotkey".
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/hot_keys.h"
#include "misc/hot_key_wnd.h"
#include "port/visibility.h"

struct IIMRegistryKey;

namespace sundrix {

class HotKeyGrabber;

inline constexpr CLSID CLSID_CHotKeyMgr = "{504F0D43-B32F-4C3A-93C9-919EFD0153C9}"_guid;

// Modifier flags of a stored hot key.
inline constexpr DWORD kHotKeyShift = 1;
inline constexpr DWORD kHotKeyControl = 2;
inline constexpr DWORD kHotKeyAlt = 4;
inline constexpr DWORD kHotKeyExtended = 8;

class ZV_TEST_API CHotKeyMgr : public SundrixObject<CHotKeyMgr, DispatchStub<IIMObject>, DispatchStub<IHotKeyMgr>> {
 public:
  CHotKeyMgr();

  HRESULT OnStart() override;
  HRESULT OnStop() override;

  HRESULT RegisterHotKeys() override;
  HRESULT GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* virtualKey) override;
  HRESULT SetHotKey(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  void SetGrabber(std::shared_ptr<HotKeyGrabber> grabber);
  // The hot-key window (null before OnStart and after OnStop) and a key's identifier (tests).
  HWND Window() const { return m_window.Handle(); }
  ATOM IdOf(const QString& name) const { return m_window.IdOf(name); }

 protected:
  ~CHotKeyMgr() override;
  template <typename, typename, typename...>
  friend class ::ComObject;

 private:
  struct Record {
    BOOL usesDefault;
    DWORD modifiers;
    DWORD virtualKey;
    DWORD defaultModifiers;
    DWORD defaultVirtualKey;
  };

  // Turns a key press into an item of the route "hotkey".
  class KeyPressHandler final : public HotKeyHandler {
   public:
    explicit KeyPressHandler(CHotKeyMgr* owner) : m_owner(owner) {}
    void OnHotKey(const QString& name) override;

   private:
    CHotKeyMgr* m_owner;
  };

  ComPtr<IIMRegistryKey> OpenSettings() const;
  void LoadRecord(const QString& name, IIMRegistryKey* settings);
  void SaveRecord(const QString& name, IIMRegistryKey* settings) const;
  void RegisterKey(const QString& name, DWORD modifiers, DWORD virtualKey);
  void Announce(const QString& name, const Record& record) const;
  void RouteKeyPress(const QString& name) const;
  void ReleaseWindow();

  KeyPressHandler m_handler{this};
  CHotKeyWnd m_window;
  std::map<QString, Record> m_records;
  ServiceSource m_services = LookUpService;
  std::shared_ptr<HotKeyGrabber> m_grabber;
};

}  // namespace sundrix
