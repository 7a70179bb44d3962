// Coding and decoding body coders in tests: bodies as hex text, data objects filled from
// lists of typed values.
#pragma once

#include <initializer_list>
#include <variant>

#include <QByteArray>
#include <QString>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace body_test {

// Gives byte strings a type of their own among the numeric alternatives of Value.
struct Mem {
  QByteArray bytes;
};
using Value = std::variant<BYTE, WORD, DWORD, Mem>;
// The type held in `value` picks the setter: WORD(8000) is stored with SetWord, BYTE(2) with
// SetByte.
struct Field {
  const char16_t* name;
  Value value;
};

inline ComPtr<IBaseData> MakeData(std::initializer_list<Field> fields) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  for (const Field& f : fields) {
    // A variant holds one alternative, so just one of these four tests matches for a field.
    if (const auto* b = std::get_if<BYTE>(&f.value)) data->SetByte(f.name, *b);
    if (const auto* w = std::get_if<WORD>(&f.value)) data->SetWord(f.name, *w);
    if (const auto* d = std::get_if<DWORD>(&f.value)) data->SetDword(f.name, *d);
    if (const auto* m = std::get_if<Mem>(&f.value)) {
      CBuffer bytes(m->bytes.constData(), DWORD(m->bytes.size()));
      data->SetMem(f.name, bytes.GetBuffer());
    }
  }
  return data;
}

// The coded body as lower-case hex; "!" when the coder refused.
inline QByteArray EncodeHex(IProtocolParseBase* coder, IBaseData* data) {
  ComPtr<IBuffer> body;
  // Success without a body object counts as a refusal too, while a body of no bytes gives ""
  // instead.
  if (FAILED(coder->Encode(data, body.Put())) || !body) return "!";
  CBuffer holder;
  holder = body.get();
  return holder.ToByteArray().toHex();
}

// Null when the coder refuses the bytes. `context` goes to the coder as it is; the handshake tests
// pass a push header there.
inline ComPtr<IBaseData> DecodeHex(IProtocolParseBase* coder, const char* hex, IBaseData* context = nullptr) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  CBuffer body(bytes.constData(), DWORD(bytes.size()));
  ComPtr<IBaseData> result;
  if (FAILED(coder->Decode(body.GetBuffer(), result.Put(), context))) return {};
  return result;
}

inline QByteArray MemOf(IBaseData* data, const char16_t* name) {
  CBuffer bytes;
  // An absent field reads as "missing", so a comparison can tell it from an empty one.
  if (!BaseData::GetMem(data, name, bytes)) return "missing";
  return bytes.ToByteArray();
}

}  // namespace body_test
