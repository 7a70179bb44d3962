// The transfer windows paint themselves white: WM_ERASEBKGND and WM_PAINT fill the client area
// and are answered here.
#pragma once

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

namespace talkpane {

// True, with the message's answer in `result`, when `message` was one of the two.
inline bool PaintWhiteBackground(CWnd& window, UINT message, WPARAM wParam, LRESULT& result) {
  if (message != WM_ERASEBKGND && message != WM_PAINT) return false;
  if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
    CRect client;
    window.GetClientRect(&client);
    dc->FillSolidRect(client, RGB(255, 255, 255));
  }
  result = message == WM_ERASEBKGND ? 1 : 0;
  return true;
}

}  // namespace talkpane
