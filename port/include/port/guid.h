// GUID with the Windows memory layout and the "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "port/types.h"
#include "port/visibility.h"

// Defines the 16-byte identifier together with its ordering, hash and text parsing. Parse checks
// the fixed punctuation first, then reads each field through ReadHex, which turns characters into
// digits with HexValue. Because that path is constexpr, the _guid literal uses it at compile time,
// and a run-time caller gets an empty optional for bad text instead of a build error.
class QString;

struct ZV_API GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  // Orders by field value, not by memory bytes: on a little-endian machine memcmp would put Data1
  // 0x100 before 0x1, while here it comes after.
  friend constexpr bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
  }

  constexpr bool IsNull() const { return *this == GUID{}; }

  // Parses the braced text form, case-insensitively. Anything else is refused whole.
  template <typename Char>
  static constexpr std::optional<GUID> Parse(std::basic_string_view<Char> text);
  static std::optional<GUID> FromString(const QString& text);

  // Upper-case braced text.
  QString ToString() const;
};
// 4 + 2 + 2 + 8 bytes: any padding or extra member would break the Windows layout.
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

inline constexpr GUID GUID_NULL{};

namespace port::detail {
template <typename Char>
constexpr int HexValue(Char c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// Reads `digits` hex digits at `pos`; false when any is not a hex digit.
template <typename Char>
constexpr bool ReadHex(std::basic_string_view<Char> s, std::size_t pos, int digits, std::uint64_t& out) {
  // The caller must have checked the length, as nothing here does. On failure `out` holds the
  // digits read so far, so it is meaningful only after true.
  out = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = HexValue(s[pos + std::size_t(i)]);
    if (v < 0) return false;
    // Each digit shifts the earlier ones up four bits: "1F" gives 0x1, then 0x1F. Sixteen digits
    // fill the 64 bits.
    out = (out << 4) | std::uint64_t(v);
  }
  return true;
}
}  // namespace port::detail

template <typename Char>
constexpr std::optional<GUID> GUID::Parse(std::basic_string_view<Char> s) {
  using port::detail::ReadHex;
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    return std::nullopt;
  GUID g;
  std::uint64_t v = 0;
  if (!ReadHex(s, 1, 8, v)) return std::nullopt;
  g.Data1 = DWORD(v);
  if (!ReadHex(s, 10, 4, v)) return std::nullopt;
  g.Data2 = WORD(v);
  if (!ReadHex(s, 15, 4, v)) return std::nullopt;
  g.Data3 = WORD(v);
  for (std::size_t i = 0; i < 2; ++i) {
    if (!ReadHex(s, 20 + 2 * i, 2, v)) return std::nullopt;
    g.Data4[i] = BYTE(v);
  }
  // Data4 spans two text groups, so its last six bytes start after the dash at 24; the final pair
  // sits at 35 and 36, just before the brace.
  for (std::size_t i = 0; i < 6; ++i) {
    if (!ReadHex(s, 25 + 2 * i, 2, v)) return std::nullopt;
    g.Data4[2 + i] = BYTE(v);
  }
  return g;
}

namespace port::literals {
// "{...}"_guid for identifiers fixed at compile time; a malformed literal does not compile.
consteval GUID operator""_guid(const char* text, std::size_t size) {
  const auto g = GUID::Parse(std::string_view(text, size));
  // Reaching a throw is not allowed in constant evaluation, which is what turns a bad literal into
  // a compile error.
  if (!g) throw "malformed GUID literal";
  return *g;
}
}  // namespace port::literals

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t a = (std::uint64_t(g.Data1) << 32) | (std::uint64_t(g.Data2) << 16) | g.Data3;
    std::uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b = (b << 8) | g.Data4[i];
    // The odd multiplier mixes the second half before the XOR; without it, every GUID whose two
    // halves are equal would hash from 0.
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
