// Data objects (IBaseData): reference-counted records of named, typed fields kept in
// insertion order, and data arrays (IBaseArray): lists of values of one type. Both have a
// packed byte form ("JW" / "TA") and read a hand-written text form.
#pragma once

#include <vector>

#include <QString>

#include "port/bstr.h"
#include "port/com.h"

struct IBuffer;
struct IBaseArray;
class CBuffer;

// Type codes of field and element values. Getters and setters never convert between them.
enum BaseValueType : BYTE {
  BVT_NONE = 0,  // no such field
  BVT_BOOL = 1,
  BVT_BYTE = 2,
  BVT_CHAR = 3,
  BVT_WORD = 4,
  BVT_SHORT = 5,
  BVT_DWORD = 6,
  BVT_INT = 7,
  BVT_STR = 8,
  BVT_MEM = 9,
  BVT_UNKNOWN = 10,
  BVT_DATA = 11,
  BVT_ARRAY = 12,
  BVT_GUID = 13,
  BVT_INT64 = 14,
};

inline constexpr HRESULT E_BD_NOTFOUND = HResult(0xE0630001);
inline constexpr HRESULT E_BD_TYPEMISMATCH = HResult(0xE0630002);
inline constexpr HRESULT E_BD_BADFORMAT = HResult(0xE0630004);

// The text reader of data objects and arrays.
struct ZV_INTERFACE IBaseDataText : IUnknown {
  static constexpr IID iid = "{360CB72E-9974-49DB-AB7B-C9EF4B5DA133}"_guid;
  // Parses one object (or array) at `position`; on S_OK `end` points just past its closing
  // bracket.
  [[nodiscard]] virtual HRESULT ParseText(LPCWSTR position, LPCWSTR* end) = 0;

 protected:
  ~IBaseDataText() = default;
};

// Names are NUL-terminated UTF-16 strings compared exactly. Fields whose names begin with
// "@" are kept in memory but never packed. Results: S_OK, E_BD_NOTFOUND, E_BD_TYPEMISMATCH,
// E_INVALIDARG, E_OUTOFMEMORY; a failed call leaves the object unchanged.
struct ZV_INTERFACE IBaseData : IUnknown {
  static constexpr IID iid = "{EABE1FC7-6233-40C3-B831-F8AC4534DF0F}"_guid;

  [[nodiscard]] virtual HRESULT GetBool(LPCWSTR name, BOOL* value) = 0;
  [[nodiscard]] virtual HRESULT GetByte(LPCWSTR name, BYTE* value) = 0;
  [[nodiscard]] virtual HRESULT GetChar(LPCWSTR name, CHAR* value) = 0;
  [[nodiscard]] virtual HRESULT GetWord(LPCWSTR name, WORD* value) = 0;
  [[nodiscard]] virtual HRESULT GetShort(LPCWSTR name, SHORT* value) = 0;
  [[nodiscard]] virtual HRESULT GetDword(LPCWSTR name, DWORD* value) = 0;
  [[nodiscard]] virtual HRESULT GetInt(LPCWSTR name, INT* value) = 0;
  // A new BSTR the caller frees.
  [[nodiscard]] virtual HRESULT GetStr(LPCWSTR name, BSTR* value) = 0;
  // A new buffer holding a copy of the bytes.
  [[nodiscard]] virtual HRESULT GetMem(LPCWSTR name, IBuffer** value) = 0;
  // The stored object's QueryInterface for iid; a stored null gives S_OK and null.
  [[nodiscard]] virtual HRESULT GetUnknown(LPCWSTR name, REFIID iid, void** value) = 0;
  [[nodiscard]] virtual HRESULT GetGuid(LPCWSTR name, GUID* value) = 0;
  [[nodiscard]] virtual HRESULT GetInt64(LPCWSTR name, INT64* value) = 0;
  // The packed form in a new buffer.
  [[nodiscard]] virtual HRESULT SaveToBuffer(IBuffer** out) = 0;
  [[nodiscard]] virtual HRESULT GetData(LPCWSTR name, IBaseData** value) = 0;
  [[nodiscard]] virtual HRESULT GetArray(LPCWSTR name, IBaseArray** value) = 0;
  // Any type; 0 and E_BD_NOTFOUND when the field is absent.
  [[nodiscard]] virtual HRESULT GetType(LPCWSTR name, BYTE* type) = 0;
  // S_OK when the stored type is `type`; type 0 asks whether the field is absent.
  virtual HRESULT IsType(LPCWSTR name, BYTE type) = 0;
  // S_OK when the packed forms are byte-identical, else S_FALSE.
  virtual HRESULT Compare(IBaseData* other) = 0;
  [[nodiscard]] virtual HRESULT GetCount(INT* count) = 0;
  [[nodiscard]] virtual HRESULT GetName(INT index, BSTR* name) = 0;
  // Merges this object's fields into destination (deep for nested objects and arrays).
  virtual HRESULT CopyTo(IBaseData* destination) = 0;
  virtual HRESULT SetBool(LPCWSTR name, BOOL value) = 0;
  virtual HRESULT SetByte(LPCWSTR name, BYTE value) = 0;
  virtual HRESULT SetChar(LPCWSTR name, CHAR value) = 0;
  virtual HRESULT SetWord(LPCWSTR name, WORD value) = 0;
  virtual HRESULT SetShort(LPCWSTR name, SHORT value) = 0;
  virtual HRESULT SetDword(LPCWSTR name, DWORD value) = 0;
  virtual HRESULT SetInt(LPCWSTR name, INT value) = 0;
  // A null text stores an empty string.
  virtual HRESULT SetStr(LPCWSTR name, LPCWSTR text) = 0;
  // Copies the bytes; a null buffer stores an empty value.
  virtual HRESULT SetMem(LPCWSTR name, IBuffer* value) = 0;
  virtual HRESULT SetUnknown(LPCWSTR name, REFIID iid, IUnknown* value) = 0;
  // `value` receives the new object with the caller's reference even when storing failed.
  virtual HRESULT CreateData(LPCWSTR name, IBaseData** value) = 0;
  virtual HRESULT SetData(LPCWSTR name, IBaseData* value) = 0;
  virtual HRESULT CreateArray(LPCWSTR name, IBaseArray** value) = 0;
  virtual HRESULT SetArray(LPCWSTR name, IBaseArray* value) = 0;
  virtual HRESULT SetGuid(LPCWSTR name, REFGUID value) = 0;
  virtual HRESULT SetInt64(LPCWSTR name, INT64 value) = 0;
  // Reads the packed form from a copy of the buffer's bytes.
  [[nodiscard]] virtual HRESULT LoadFromBuffer(IBuffer* buffer) = 0;
  // Replaces the fields from the packed form; the bytes are not changed.
  [[nodiscard]] virtual HRESULT LoadFromBytes(DWORD size, const BYTE* bytes) = 0;
  [[nodiscard]] virtual HRESULT GetSubData(LPCWSTR name, IBaseData** value) = 0;
  [[nodiscard]] virtual HRESULT GetSubArray(LPCWSTR name, IBaseArray** value) = 0;
  // An absent name is S_OK; a non-zero type must match the stored one.
  virtual HRESULT Remove(LPCWSTR name, BYTE type) = 0;
  virtual HRESULT SetOption(BOOL option) = 0;
  // Replaces the fields from the text form; on failure the object is left empty.
  [[nodiscard]] virtual HRESULT LoadText(LPCWSTR text) = 0;

 protected:
  ~IBaseData() = default;
};

// A list of values of one type, fixed by the first element. Index errors give E_INVALIDARG
// (E_FAIL for RemoveAt); a failed add or insert leaves the array unchanged.
struct ZV_INTERFACE IBaseArray : IUnknown {
  static constexpr IID iid = "{78BA4B29-798A-4D59-A086-DE1050E1DA0A}"_guid;

  [[nodiscard]] virtual HRESULT GetBool(UINT index, BOOL* value) = 0;
  [[nodiscard]] virtual HRESULT GetByte(UINT index, BYTE* value) = 0;
  [[nodiscard]] virtual HRESULT GetChar(UINT index, CHAR* value) = 0;
  [[nodiscard]] virtual HRESULT GetWord(UINT index, WORD* value) = 0;
  [[nodiscard]] virtual HRESULT GetShort(UINT index, SHORT* value) = 0;
  [[nodiscard]] virtual HRESULT GetDword(UINT index, DWORD* value) = 0;
  [[nodiscard]] virtual HRESULT GetInt(UINT index, INT* value) = 0;
  [[nodiscard]] virtual HRESULT GetStr(UINT index, BSTR* value) = 0;
  [[nodiscard]] virtual HRESULT GetMem(UINT index, IBuffer** value) = 0;
  // iid is not used: the stored object itself, with an added reference.
  [[nodiscard]] virtual HRESULT GetUnknown(UINT index, REFIID iid, void** value) = 0;
  [[nodiscard]] virtual HRESULT GetGuid(UINT index, GUID* value) = 0;
  [[nodiscard]] virtual HRESULT GetInt64(UINT index, INT64* value) = 0;
  [[nodiscard]] virtual HRESULT GetType(UINT index, BYTE* type) = 0;
  [[nodiscard]] virtual HRESULT GetCount(UINT* count) = 0;
  [[nodiscard]] virtual HRESULT SaveToBuffer(IBuffer** out) = 0;
  [[nodiscard]] virtual HRESULT GetData(UINT index, IBaseData** value) = 0;
  [[nodiscard]] virtual HRESULT GetArray(UINT index, IBaseArray** value) = 0;
  virtual HRESULT Compare(IBaseArray* other) = 0;
  // Appends copies of all elements to destination.
  virtual HRESULT CopyTo(IBaseArray* destination) = 0;
  virtual HRESULT AddBool(BOOL value) = 0;
  virtual HRESULT AddByte(BYTE value) = 0;
  virtual HRESULT AddChar(CHAR value) = 0;
  virtual HRESULT AddWord(WORD value) = 0;
  virtual HRESULT AddShort(SHORT value) = 0;
  virtual HRESULT AddDword(DWORD value) = 0;
  virtual HRESULT AddInt(INT value) = 0;
  virtual HRESULT AddStr(LPCWSTR text) = 0;
  virtual HRESULT AddMem(IBuffer* value) = 0;
  virtual HRESULT AddUnknown(REFIID iid, IUnknown* value) = 0;
  virtual HRESULT CreateData(IBaseData** value) = 0;
  virtual HRESULT AddData(IBaseData* value) = 0;
  virtual HRESULT CreateArray(IBaseArray** value) = 0;
  virtual HRESULT AddArray(IBaseArray* value) = 0;
  virtual HRESULT AddGuid(REFGUID value) = 0;
  virtual HRESULT AddInt64(INT64 value) = 0;
  // Inserts move the new element to index when index < count - 1, else it stays last.
  virtual HRESULT InsertBool(UINT index, BOOL value) = 0;
  virtual HRESULT InsertByte(UINT index, BYTE value) = 0;
  virtual HRESULT InsertChar(UINT index, CHAR value) = 0;
  virtual HRESULT InsertWord(UINT index, WORD value) = 0;
  virtual HRESULT InsertShort(UINT index, SHORT value) = 0;
  virtual HRESULT InsertDword(UINT index, DWORD value) = 0;
  virtual HRESULT InsertInt(UINT index, INT value) = 0;
  virtual HRESULT InsertStr(UINT index, LPCWSTR text) = 0;
  virtual HRESULT InsertMem(UINT index, IBuffer* value) = 0;
  virtual HRESULT InsertUnknown(UINT index, REFIID iid, IUnknown* value) = 0;
  virtual HRESULT InsertNewData(UINT index, IBaseData** value) = 0;
  virtual HRESULT InsertData(UINT index, IBaseData* value) = 0;
  virtual HRESULT InsertNewArray(UINT index, IBaseArray** value) = 0;
  virtual HRESULT InsertArray(UINT index, IBaseArray* value) = 0;
  virtual HRESULT InsertGuid(UINT index, REFGUID value) = 0;
  virtual HRESULT InsertInt64(UINT index, INT64 value) = 0;
  [[nodiscard]] virtual HRESULT LoadFromBuffer(IBuffer* buffer) = 0;
  // Replaces the elements from the packed array form; the bytes are not changed.
  [[nodiscard]] virtual HRESULT LoadFromBytes(DWORD size, const BYTE* bytes) = 0;
  virtual HRESULT RemoveAt(UINT index) = 0;
  virtual HRESULT Clear() = 0;
  [[nodiscard]] virtual HRESULT GetSubData(UINT index, IBaseData** value) = 0;
  [[nodiscard]] virtual HRESULT GetSubArray(UINT index, IBaseArray** value) = 0;
  virtual HRESULT Move(UINT from, UINT to) = 0;
  // Appends the elements of the text form; keeps what was appended before a failure.
  [[nodiscard]] virtual HRESULT LoadText(LPCWSTR text) = 0;

 protected:
  ~IBaseArray() = default;
};

namespace BaseData {

// New empty objects with one reference; FALSE when out is null or memory ran out.
[[nodiscard]] BOOL CreateData(IBaseData** out);
[[nodiscard]] BOOL CreateArray(IBaseArray** out);

// The NUL-terminated UTF-16 form of a QString, for name and text arguments.
inline LPCWSTR Wide(const QString& text) { return reinterpret_cast<LPCWSTR>(text.utf16()); }

// True when both fields exist with the same type and equal values, or neither exists.
// Nested objects and arrays compare by packed form, COM objects by identity.
bool IsValueEqual(IBaseData* a, IBaseData* b, LPCWSTR nameA, LPCWSTR nameB);
// Copies one field (deep for nested objects and arrays) under dstName; false when the source
// field is missing or the destination refuses it (then the destination is unchanged).
bool CopyValue(IBaseData* src, IBaseData* dst, LPCWSTR srcName, LPCWSTR dstName);
// Reads a "str" field; `text` stays as it was on failure.
bool GetStr(IBaseData* data, LPCWSTR name, QString& text);
// Reads a "mem" field; the holder is emptied first, so it is empty after a failure.
bool GetMem(IBaseData* data, LPCWSTR name, CBuffer& buffer);
// The DWORD values of an array in order; empty without an array or for another value type.
std::vector<DWORD> DwordsOf(IBaseArray* array);

}  // namespace BaseData
