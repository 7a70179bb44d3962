// The hidden window that receives the global hot keys. It holds the identifiers of the two
// keys (named atoms, added when it is constructed and deleted when it goes) and turns
// WM_HOTKEY into a call of its handler with the key's name.
#pragma once

#include <QString>

#include "misc/global_atoms.h"
#include "port/types.h"
#include "port/visibility.h"

namespace sundrix {

inline constexpr char16_t kPickUpMsgKey[] = u"PickUpMsg";
inline constexpr char16_t kCameraKey[] = u"Camera";

class HotKeyHandler {
 public:
  virtual void OnHotKey(const QString& name) = 0;

 protected:
  ~HotKeyHandler() = default;
};

class ZV_TEST_API CHotKeyWnd {
 public:
  CHotKeyWnd();
  ~CHotKeyWnd();
  CHotKeyWnd(const CHotKeyWnd&) = delete;
  CHotKeyWnd& operator=(const CHotKeyWnd&) = delete;

  // Creates the hidden window; false when it cannot be made.
  bool Create();
  void Destroy();
  HWND Handle() const { return m_window; }
  bool IsWindow() const;

  void SetHandler(HotKeyHandler* handler) { m_handler = handler; }
  // The identifier under which the named key is registered; 0 for any other name.
  ATOM IdOf(const QString& name) const;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnHotKey(WPARAM id);

  ATOM m_pickUpMsg;
  ATOM m_camera;
  HWND m_window = nullptr;
  HotKeyHandler* m_handler = nullptr;
};

}  // namespace sundrix
