// The static text control: the window text in the colours its parent gives
// (WM_CTLCOLORSTATIC), over the parent's background unless the parent answers a brush.
#pragma once

#include "port/ui/wnd.h"
#include "port/visibility.h"

// Static styles: the alignment (the low bits), single-line centring and no prefix.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;

class ZV_API CStatic : public CWnd {
 public:
  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void Paint(CDC* dc);
};
