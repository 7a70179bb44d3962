// Stand-ins for services of later modules that Kernel's web part calls, served from the
// component module libzv_web_fakes.so: the main window's settings (the gift catalogue version
// and the gift box address, in memory) and the stock reference (a fixed table of stocks).
#pragma once

#include "port/com.h"

namespace web_fakes {

inline constexpr CLSID CLSID_FakeGiftSettings = "{5C2E8A17-94B3-4F6D-A1E0-7D3B6C9F2E58}"_guid;
inline constexpr CLSID CLSID_FakeStockReference = "{0B7D6E2A-3F41-4C8E-9A5B-61D2E7F3C804}"_guid;
inline constexpr char16_t kModule[] = u"libzv_web_fakes.so";

// The fake stock reference's table: index → market type and code.
inline constexpr DWORD kShanghaiStock = 1;  // market 0x101, "600000"
inline constexpr DWORD kShenzhenStock = 2;  // market 0x201, "000001"
inline constexpr DWORD kStockWithoutCode = 3;

}  // namespace web_fakes
