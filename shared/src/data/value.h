// One stored value of a data object field or array element.
#pragma once

#include <variant>

#include <QByteArray>
#include <QString>

#include "port/bstr.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace BaseData::detail {

// Scalars of types 1 to 7 as 32 bits (char and short sign-extended); "str" as its UTF-16
// units; "mem" as its bytes; types 10 to 12 holding one reference.
using Value =
    std::variant<DWORD, INT64, GUID, QString, QByteArray, ComPtr<IUnknown>, ComPtr<IBaseData>, ComPtr<IBaseArray>>;

inline bool IsValidType(BYTE type) { return type >= BVT_BOOL && type <= BVT_INT64; }

inline DWORD BoolBits(BOOL v) { return v ? 1u : 0u; }
inline DWORD CharBits(CHAR v) { return DWORD(INT(static_cast<signed char>(v))); }
inline DWORD ShortBits(SHORT v) { return DWORD(INT(v)); }

// Text of NUL-terminated UTF-16; null gives the empty text.
inline QString TextOf(LPCWSTR text) { return text ? QString::fromUtf16(text) : QString(); }
inline std::u16string_view NameOf(LPCWSTR name) { return std::u16string_view(name); }

// Bytes of a buffer; null or empty gives the empty value.
QByteArray BytesOf(IBuffer* buffer);
// The buffer's own bytes, valid while it lives unchanged; null and 0 for none.
struct BytesView {
  const BYTE* data = nullptr;
  DWORD size = 0;
};
BytesView ViewOf(IBuffer* buffer);
// A new buffer holding a copy of bytes.
HRESULT NewBufferWith(const QByteArray& bytes, IBuffer** out);
// A new BSTR holding the text.
HRESULT NewBstrWith(const QString& text, BSTR* out);

// Reads scalar bits of the expected type into the typed out value.
template <typename T>
T ScalarAs(const Value& v) {
  return static_cast<T>(std::get<DWORD>(v));
}

}  // namespace BaseData::detail
