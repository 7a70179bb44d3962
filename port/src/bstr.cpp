/*
 * Keeps each BSTR in one malloc block: a 32-bit byte count, the UTF-16 units, then a terminating
 * zero. The pointer handed out is to the first unit, so the count and the block's start are found
 * by stepping back over the prefix. New strings all come from SysAllocStringLen and must go back
 * through SysFreeString, never straight to free.
 */
#include "port/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <QString>

namespace {
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::size_t Length16(const char16_t* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

std::uint32_t* Header(BSTR text) { return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix); }
}  // namespace

BSTR SysAllocStringLen(const char16_t* text, UINT length) {
  // Keeps prefix, text and terminator together within 32 bits; the longest text accepted is
  // 2147483644 units.
  if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix - 2) / 2) return nullptr;
  const std::size_t bytes = std::size_t(length) * 2;
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + 2));
  if (!block) return nullptr;
  const std::uint32_t stored = std::uint32_t(bytes);
  std::memcpy(block, &stored, kPrefix);
  auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
  // Without a source text the units are zeroed, giving the caller a buffer to fill.
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, UINT(Length16(text)));
}

void SysFreeString(BSTR text) {
  if (text) std::free(Header(text));
}

UINT SysStringByteLen(BSTR text) { return text ? *Header(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2; }

BOOL SysReAllocString(BSTR* target, const char16_t* text) {
  if (!target) return FALSE;
  // Copied before the old string is freed, so `text` may point into it and a failed allocation
  // leaves the target intact.
  BSTR copy = SysAllocString(text);
  if (text && !copy) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

BStr::BStr(const QString& text) : m_str(ToBstr(text)) {}

// Copies by stored length, so zeros inside the text survive.
BStr::BStr(const BStr& other) : m_str(other.m_str ? SysAllocStringLen(other.m_str, other.Length()) : nullptr) {}

QString BStr::ToQString() const { return ::ToQString(m_str, true); }

QString ToQString(const char16_t* text) {
  if (!text) return {};
  return QString::fromUtf16(text, qsizetype(Length16(text)));
}

QString ToQString(BSTR text, bool useLength) {
  if (!useLength) return ToQString(text);
  if (!text) return {};
  return QString::fromUtf16(text, qsizetype(SysStringLen(text)));
}

BSTR ToBstr(const QString& text) {
  // A null QString becomes a null BSTR, an empty one an allocated string of length 0.
  if (text.isNull()) return nullptr;
  return SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), UINT(text.size()));
}
