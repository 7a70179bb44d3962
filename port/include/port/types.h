// Fixed-width integer, handle, colour and geometry types with the widths the system's
// formats and interfaces rely on (LONG and DWORD are 32-bit here, as everywhere the system
// reads or writes them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/visibility.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using LPCSTR = const char*;
using LPVOID = void*;
using HRESULT = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

// Macros, as other C headers (libjpeg, zlib users) define them too.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Declared without a body so that HWND and HINSTANCE are pointers to different types: passing one
// where the other is expected fails to compile, whereas HANDLE, a void pointer, accepts both.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HANDLE = void*;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened before the shift, since a plain WORD would be promoted to signed int
// and its top bit shifted into the sign. MAKELONG(0x5678, 0x1234) gives 0x12345678, which LOWORD
// and HIWORD split again.
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }
constexpr WORD MAKEWORD(BYTE low, BYTE high) { return WORD(low | (WORD(high) << 8)); }

// Red goes into the lowest byte, the reverse of the usual hex notation: RGB(0x11, 0x22, 0x33) is
// 0x00332211. The top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// The day of the week stands between month and day, so a brace-initialised value must list it
// third.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

// The right and bottom edges lie just outside the rectangle, as Width and PtInRect of CRect take
// them.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// The wrappers set their base's members one by one rather than brace-initialising the base
// aggregate: the static analyser follows member-wise stores but loses track of values set that way.
struct ZV_API CPoint : POINT {
  constexpr CPoint() = default;
  constexpr CPoint(LONG px, LONG py) {
    x = px;
    y = py;
  }
  // Left implicit so that a plain POINT can be passed wherever a CPoint is expected.
  constexpr CPoint(const POINT& p) : POINT(p) {}
  constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  constexpr CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
  constexpr CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};

struct ZV_API CSize : SIZE {
  constexpr CSize() = default;
  constexpr CSize(LONG w, LONG h) {
    cx = w;
    cy = h;
  }
  constexpr CSize(const SIZE& s) : SIZE(s) {}
  constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct ZV_API CRect : RECT {
  constexpr CRect() = default;
  constexpr CRect(LONG l, LONG t, LONG r, LONG b) { SetRect(l, t, r, b); }
  constexpr CRect(const RECT& r) : RECT(r) {}
  // The size is added to the corner to get the exclusive edges: corner (10, 20) with size 30 by 40
  // gives right 40 and bottom 60.
  constexpr CRect(CPoint topLeft, CSize size) {
    SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy);
  }

  // Edges are never put in order, so this is negative when right is less than left.
  constexpr LONG Width() const { return right - left; }
  constexpr LONG Height() const { return bottom - top; }
  constexpr CSize Size() const { return {Width(), Height()}; }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr CPoint BottomRight() const { return {right, bottom}; }
  // Division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2. The
  // sum of opposite edges has to fit a LONG.
  constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Inverted rectangles count as empty too, not only those of zero width or height.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Left and top are inside, right and bottom are not, so a point on the edge shared by two
  // adjoining rectangles belongs to just one of them. An empty rectangle contains no point.
  constexpr bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  constexpr void OffsetRect(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Each side moves by the full amount, so the width grows by twice dx: edges 10 and 20 with dx 3
  // become 7 and 23. Negative amounts shrink.
  constexpr void InflateRect(LONG dx, LONG dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  // Nothing stops the edges from crossing: a width of 10 deflated by 6 becomes -2, which
  // IsRectEmpty reports as empty.
  constexpr void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
  // Compares edges, not areas, so two empty rectangles at different places are unequal.
  constexpr bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
