// CBaseData, the data object behind IBaseData and its text reader IBaseDataText.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/name_atom_table.h"
#include "data/value.h"

namespace BaseData::detail {

// Nesting depth that readers accept and writers follow; deeper trees (or trees that hold
// themselves) are refused instead of exhausting the stack.
inline constexpr int kMaxDepth = 100;

// The packed form counts fields in 16 bits and names in 16-bit byte lengths.
inline constexpr std::size_t kMaxFields = 0xFFFF;
inline constexpr std::size_t kMaxNameUnits = 0x7FFF;

struct Field {
  NameAtom name;
  BYTE type;
  Value value;
};

// Positions of an object's fields by name hash (open addressing, 0 = free, else position + 1),
// kept once an object holds more fields than a short scan finds quickly.
class FieldIndex {
 public:
  static constexpr std::size_t kScanLimit = 8;

  // The position of the first field that `matches`, or -1.
  template <typename Match>
  int Find(const std::vector<Field>& fields, std::size_t hash, Match matches) const {
    if (m_slots.empty()) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (matches(fields[i].name)) return int(i);
      return -1;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      const std::uint16_t slot = m_slots[s];
      if (slot == 0) return -1;
      if (matches(fields[slot - 1u].name)) return int(slot - 1u);
    }
  }
  // After a field was appended.
  void Appended(const std::vector<Field>& fields);
  // After any other change of positions.
  void Rebuild(const std::vector<Field>& fields);
  // Room for `count` fields, so that appending them never rebuilds.
  void Reserve(const std::vector<Field>& fields, std::size_t count);
  void clear() { std::vector<std::uint16_t>().swap(m_slots); }

 private:
  void Place(std::size_t hash, std::size_t position);
  void Build(const std::vector<Field>& fields, std::size_t room);

  std::vector<std::uint16_t> m_slots;
};

class CBaseData final : public ComObject<CBaseData, AtomicCount, IBaseData, IBaseDataText> {
 public:
  CBaseData() = default;

  // Answers only its two interfaces; IUnknown itself is refused.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IBaseData
  HRESULT GetBool(LPCWSTR name, BOOL* value) override;
  HRESULT GetByte(LPCWSTR name, BYTE* value) override;
  HRESULT GetChar(LPCWSTR name, CHAR* value) override;
  HRESULT GetWord(LPCWSTR name, WORD* value) override;
  HRESULT GetShort(LPCWSTR name, SHORT* value) override;
  HRESULT GetDword(LPCWSTR name, DWORD* value) override;
  HRESULT GetInt(LPCWSTR name, INT* value) override;
  HRESULT GetStr(LPCWSTR name, BSTR* value) override;
  HRESULT GetMem(LPCWSTR name, IBuffer** value) override;
  HRESULT GetUnknown(LPCWSTR name, REFIID iid, void** value) override;
  HRESULT GetGuid(LPCWSTR name, GUID* value) override;
  HRESULT GetInt64(LPCWSTR name, INT64* value) override;
  HRESULT SaveToBuffer(IBuffer** out) override;
  HRESULT GetData(LPCWSTR name, IBaseData** value) override;
  HRESULT GetArray(LPCWSTR name, IBaseArray** value) override;
  HRESULT GetType(LPCWSTR name, BYTE* type) override;
  HRESULT IsType(LPCWSTR name, BYTE type) override;
  HRESULT Compare(IBaseData* other) override;
  HRESULT GetCount(INT* count) override;
  HRESULT GetName(INT index, BSTR* name) override;
  HRESULT CopyTo(IBaseData* destination) override;
  HRESULT SetBool(LPCWSTR name, BOOL value) override { return Set(name, BVT_BOOL, BoolBits(value)); }
  HRESULT SetByte(LPCWSTR name, BYTE value) override { return Set(name, BVT_BYTE, DWORD(value)); }
  HRESULT SetChar(LPCWSTR name, CHAR value) override { return Set(name, BVT_CHAR, CharBits(value)); }
  HRESULT SetWord(LPCWSTR name, WORD value) override { return Set(name, BVT_WORD, DWORD(value)); }
  HRESULT SetShort(LPCWSTR name, SHORT value) override { return Set(name, BVT_SHORT, ShortBits(value)); }
  HRESULT SetDword(LPCWSTR name, DWORD value) override { return Set(name, BVT_DWORD, value); }
  HRESULT SetInt(LPCWSTR name, INT value) override { return Set(name, BVT_INT, DWORD(value)); }
  HRESULT SetStr(LPCWSTR name, LPCWSTR text) override { return Set(name, BVT_STR, TextOf(text)); }
  HRESULT SetMem(LPCWSTR name, IBuffer* value) override { return Set(name, BVT_MEM, BytesOf(value)); }
  HRESULT SetUnknown(LPCWSTR name, REFIID iid, IUnknown* value) override;
  HRESULT CreateData(LPCWSTR name, IBaseData** value) override;
  HRESULT SetData(LPCWSTR name, IBaseData* value) override;
  HRESULT CreateArray(LPCWSTR name, IBaseArray** value) override;
  HRESULT SetArray(LPCWSTR name, IBaseArray* value) override;
  HRESULT SetGuid(LPCWSTR name, REFGUID value) override { return Set(name, BVT_GUID, value); }
  HRESULT SetInt64(LPCWSTR name, INT64 value) override { return Set(name, BVT_INT64, value); }
  HRESULT LoadFromBuffer(IBuffer* buffer) override;
  HRESULT LoadFromBytes(DWORD size, const BYTE* bytes) override;
  HRESULT GetSubData(LPCWSTR name, IBaseData** value) override { return GetData(name, value); }
  HRESULT GetSubArray(LPCWSTR name, IBaseArray** value) override { return GetArray(name, value); }
  HRESULT Remove(LPCWSTR name, BYTE type) override;
  HRESULT SetOption(BOOL option) override;
  HRESULT LoadText(LPCWSTR text) override;

  // IBaseDataText
  HRESULT ParseText(LPCWSTR position, LPCWSTR* end) override;

  // For the readers and writers of this library.
  const std::vector<Field>& Fields() const { return m_fields; }
  // Stores a value under an interned name: replaces a field of the same type in place,
  // refuses one of another type, appends otherwise.
  HRESULT Store(NameAtom&& name, BYTE type, Value&& value);
  // Checks and interns the name, then stores.
  HRESULT Set(LPCWSTR name, BYTE type, Value&& value);
  void ClearFields() {
    m_fields.clear();
    m_index.clear();
  }
  // Room for this many fields, for readers that know the count in advance.
  void ReserveFields(std::size_t count) {
    m_fields.reserve(std::min(count, kMaxFields));
    m_index.Reserve(m_fields, m_fields.capacity());
  }

 private:
  ~CBaseData() override = default;

  // The field of that name (and type, unless 0), or an error result.
  HRESULT Lookup(LPCWSTR name, BYTE type, const Field** field) const;
  int Position(std::u16string_view name, std::size_t hash) const;
  int Position(std::u16string_view name) const { return Position(name, HashName(name)); }
  template <typename MakeName>
  HRESULT StoreAt(int at, BYTE type, Value&& value, MakeName makeName);
  template <typename T>
  HRESULT GetScalar(LPCWSTR name, BYTE type, T* value) const;

  std::vector<Field> m_fields;
  FieldIndex m_index;
  bool m_option = true;
};

// A new object of this module's own class, with one reference.
ComPtr<CBaseData> NewData();

}  // namespace BaseData::detail
