// CBaseArray, the data array behind IBaseArray and its text reader IBaseDataText.
#pragma once

#include <vector>

#include "data/value.h"

namespace BaseData::detail {

// Holds its values in m_items and their common type once in m_type, instead of a type beside each
// value. The typed calls are thin: getters go through GetScalar or Element, and the Add calls are
// inserts at kAppend, so the type and size rules live in Insert alone. No method locks the list,
// so threads that share an array must take turns.
class CBaseArray final : public ComObject<CBaseArray, AtomicCount, IBaseArray, IBaseDataText> {
 public:
  CBaseArray() = default;

  // Answers only its two interfaces; IUnknown itself is refused.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IBaseArray
  HRESULT GetBool(UINT index, BOOL* value) override { return GetScalar(index, BVT_BOOL, value); }
  // The asked type must match the stored one exactly; nothing is converted. GetInt on an array of
  // bytes gives E_BD_TYPEMISMATCH.
  HRESULT GetByte(UINT index, BYTE* value) override { return GetScalar(index, BVT_BYTE, value); }
  HRESULT GetChar(UINT index, CHAR* value) override { return GetScalar(index, BVT_CHAR, value); }
  HRESULT GetWord(UINT index, WORD* value) override { return GetScalar(index, BVT_WORD, value); }
  HRESULT GetShort(UINT index, SHORT* value) override { return GetScalar(index, BVT_SHORT, value); }
  HRESULT GetDword(UINT index, DWORD* value) override { return GetScalar(index, BVT_DWORD, value); }
  HRESULT GetInt(UINT index, INT* value) override { return GetScalar(index, BVT_INT, value); }
  HRESULT GetStr(UINT index, BSTR* value) override;
  HRESULT GetMem(UINT index, IBuffer** value) override;
  HRESULT GetUnknown(UINT index, REFIID iid, void** value) override;
  HRESULT GetGuid(UINT index, GUID* value) override;
  HRESULT GetInt64(UINT index, INT64* value) override;
  HRESULT GetType(UINT index, BYTE* type) override;
  HRESULT GetCount(UINT* count) override;
  HRESULT SaveToBuffer(IBuffer** out) override;
  HRESULT GetData(UINT index, IBaseData** value) override;
  HRESULT GetArray(UINT index, IBaseArray** value) override;
  HRESULT Compare(IBaseArray* other) override;
  HRESULT CopyTo(IBaseArray* destination) override;
  // The seven scalar types from BOOL to INT are all stored as a DWORD, so only m_type tells them
  // apart. A further type of this kind also needs a case in CopyTo.
  HRESULT AddBool(BOOL value) override { return Add(BVT_BOOL, BoolBits(value)); }
  HRESULT AddByte(BYTE value) override { return Add(BVT_BYTE, DWORD(value)); }
  HRESULT AddChar(CHAR value) override { return Add(BVT_CHAR, CharBits(value)); }
  HRESULT AddWord(WORD value) override { return Add(BVT_WORD, DWORD(value)); }
  HRESULT AddShort(SHORT value) override { return Add(BVT_SHORT, ShortBits(value)); }
  HRESULT AddDword(DWORD value) override { return Add(BVT_DWORD, value); }
  // A negative value keeps its bit pattern: -1 is stored as 0xFFFFFFFF, and the cast to INT in
  // CopyTo turns it back into -1.
  HRESULT AddInt(INT value) override { return Add(BVT_INT, DWORD(value)); }
  HRESULT AddStr(LPCWSTR text) override { return Add(BVT_STR, TextOf(text)); }
  HRESULT AddMem(IBuffer* value) override { return Add(BVT_MEM, BytesOf(value)); }
  // A null pointer is refused with E_INVALIDARG, whereas CBaseData::SetUnknown stores it.
  HRESULT AddUnknown(REFIID iid, IUnknown* value) override { return InsertUnknown(kAppend, iid, value); }
  // Makes an empty child, appends it and gives it back to be filled. `value` may be null when the
  // caller does not need the child.
  HRESULT CreateData(IBaseData** value) override { return InsertNewData(kAppend, value); }
  HRESULT AddData(IBaseData* value) override { return InsertData(kAppend, value); }
  HRESULT CreateArray(IBaseArray** value) override { return InsertNewArray(kAppend, value); }
  HRESULT AddArray(IBaseArray* value) override { return InsertArray(kAppend, value); }
  HRESULT AddGuid(REFGUID value) override { return Add(BVT_GUID, value); }
  HRESULT AddInt64(INT64 value) override { return Add(BVT_INT64, value); }
  // In this and the other Insert calls an index past the end appends instead of failing, while the
  // getters, RemoveAt and Move reject such an index.
  HRESULT InsertBool(UINT index, BOOL value) override { return Insert(index, BVT_BOOL, BoolBits(value)); }
  HRESULT InsertByte(UINT index, BYTE value) override { return Insert(index, BVT_BYTE, DWORD(value)); }
  HRESULT InsertChar(UINT index, CHAR value) override { return Insert(index, BVT_CHAR, CharBits(value)); }
  HRESULT InsertWord(UINT index, WORD value) override { return Insert(index, BVT_WORD, DWORD(value)); }
  HRESULT InsertShort(UINT index, SHORT value) override { return Insert(index, BVT_SHORT, ShortBits(value)); }
  HRESULT InsertDword(UINT index, DWORD value) override { return Insert(index, BVT_DWORD, value); }
  HRESULT InsertInt(UINT index, INT value) override { return Insert(index, BVT_INT, DWORD(value)); }
  HRESULT InsertStr(UINT index, LPCWSTR text) override { return Insert(index, BVT_STR, TextOf(text)); }
  HRESULT InsertMem(UINT index, IBuffer* value) override { return Insert(index, BVT_MEM, BytesOf(value)); }
  HRESULT InsertUnknown(UINT index, REFIID iid, IUnknown* value) override;
  HRESULT InsertNewData(UINT index, IBaseData** value) override;
  HRESULT InsertData(UINT index, IBaseData* value) override;
  HRESULT InsertNewArray(UINT index, IBaseArray** value) override;
  HRESULT InsertArray(UINT index, IBaseArray* value) override;
  HRESULT InsertGuid(UINT index, REFGUID value) override { return Insert(index, BVT_GUID, value); }
  HRESULT InsertInt64(UINT index, INT64 value) override { return Insert(index, BVT_INT64, value); }
  HRESULT LoadFromBuffer(IBuffer* buffer) override;
  HRESULT LoadFromBytes(DWORD size, const BYTE* bytes) override;
  HRESULT RemoveAt(UINT index) override;
  HRESULT Clear() override;
  // The same as GetData, including the reference the caller must release.
  HRESULT GetSubData(UINT index, IBaseData** value) override { return GetData(index, value); }
  HRESULT GetSubArray(UINT index, IBaseArray** value) override { return GetArray(index, value); }
  HRESULT Move(UINT from, UINT to) override;
  HRESULT LoadText(LPCWSTR text) override;

  // IBaseDataText
  HRESULT ParseText(LPCWSTR position, LPCWSTR* end) override;

  // For the readers and writers of this library.
  BYTE Type() const { return m_type; }
  // This is the live list, not a copy, so the array must not be changed while a caller walks it.
  const std::vector<Value>& Items() const { return m_items; }
  // Appends a value; refused when the array already holds another type.
  HRESULT Add(BYTE type, Value&& value) { return Insert(kAppend, type, std::move(value)); }
  // Each path that adds an element ends here, so the one-type rule needs no check elsewhere.
  HRESULT Insert(UINT index, BYTE type, Value&& value);

 private:
  // Private, so the object cannot live on the stack or be deleted directly; its life ends through
  // the reference count.
  ~CBaseArray() override = default;
  // The highest UINT, an index beyond the elements, which makes Insert leave the new value at the
  // end.
  static constexpr UINT kAppend = 0xFFFFFFFFu;

  // Checked access for the getters; on failure *value is null.
  HRESULT Element(UINT index, BYTE type, const Value** value) const;
  // The body is in base_data_array.cpp, so T has to be instantiated there.
  template <typename T>
  HRESULT GetScalar(UINT index, BYTE type, T* value) const;

  // In the caller's order, with the public index as position.
  std::vector<Value> m_items;
  // BVT_NONE until the first insert. Nothing sets it back, not even Clear or the removal of the
  // last element.
  BYTE m_type = BVT_NONE;
};

// A new array of this module's own class, with one reference.
ComPtr<CBaseArray> NewArray();

}  // namespace BaseData::detail
