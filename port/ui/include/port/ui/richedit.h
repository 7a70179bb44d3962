// Numbers and records of the rich text views as they travel in messages: selection ranges,
// character formats, link notifications. Every value keeps its Windows number.
#pragma once

#include "port/ui/winuser.h"

// --- Messages the rich text views answer ----------------------------------------------
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;       // lParam: CHARRANGE* (out)
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;       // lParam: const CHARRANGE*
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;  // wParam: SCF_*; lParam: CHARFORMAT record (in/out)
inline constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;  // answers the SEL_* bits
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;  // wParam 0; lParam: COLORREF
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;  // wParam: SCF_*; lParam: const CHARFORMAT record
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;

// Which characters EM_GETCHARFORMAT / EM_SETCHARFORMAT address.
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_WORD = 0x0002;
inline constexpr WPARAM SCF_ALL = 0x0004;

// What EM_SELECTIONTYPE reports.
inline constexpr LRESULT SEL_EMPTY = 0x0000;
inline constexpr LRESULT SEL_TEXT = 0x0001;
inline constexpr LRESULT SEL_OBJECT = 0x0002;
inline constexpr LRESULT SEL_MULTICHAR = 0x0004;
inline constexpr LRESULT SEL_MULTIOBJECT = 0x0008;

// --- Link notification (WM_NOTIFY to the parent) ----------------------------------------
inline constexpr UINT EN_LINK = 0x070B;
inline constexpr DWORD ENM_LINK = 0x04000000;

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

struct ENLINK {
  NMHDR nmhdr;
  UINT msg = 0;  // the mouse message over the link
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;  // the link's characters
};
