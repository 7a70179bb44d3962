// BSTR: a length-prefixed, NUL-terminated UTF-16 string. The 32-bit byte length sits just
// before the characters, so a BSTR can be read as a plain char16_t string. A null BSTR and
// an empty one stay distinct.
#pragma once

#include <utility>

#include "port/types.h"
#include "port/visibility.h"

class QString;

using BSTR = char16_t*;

ZV_API BSTR SysAllocString(const char16_t* text);
ZV_API BSTR SysAllocStringLen(const char16_t* text, UINT length);
ZV_API void SysFreeString(BSTR text);
ZV_API UINT SysStringLen(BSTR text);
ZV_API UINT SysStringByteLen(BSTR text);
// Replaces *target with a copy of text; false when out of memory.
ZV_API BOOL SysReAllocString(BSTR* target, const char16_t* text);

// Owning BSTR.
class ZV_API BStr {
 public:
  BStr() = default;
  explicit BStr(const char16_t* text) : m_str(SysAllocString(text)) {}
  explicit BStr(const QString& text);
  BStr(const BStr& other);
  BStr(BStr&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
  BStr& operator=(BStr other) noexcept {
    std::swap(m_str, other.m_str);
    return *this;
  }
  ~BStr() { SysFreeString(m_str); }

  static BStr Adopt(BSTR raw) {
    BStr s;
    s.m_str = raw;
    return s;
  }

  BSTR get() const { return m_str; }
  // Hands over ownership, as an [out] BSTR argument does.
  BSTR Detach() { return std::exchange(m_str, nullptr); }
  // Address for an [out] argument; frees the current value first.
  BSTR* Put() {
    SysFreeString(std::exchange(m_str, nullptr));
    return &m_str;
  }
  bool IsNull() const { return m_str == nullptr; }
  UINT Length() const { return SysStringLen(m_str); }

  QString ToQString() const;  // null becomes a null QString, empty an empty one

 private:
  BSTR m_str = nullptr;
};

// The text of a BSTR (or any NUL-terminated UTF-16 string) as a QString; null stays null.
ZV_API QString ToQString(const char16_t* text);
ZV_API QString ToQString(BSTR text, bool useLength);
// A new BSTR the caller frees; a null QString gives a null BSTR.
ZV_API BSTR ToBstr(const QString& text);
