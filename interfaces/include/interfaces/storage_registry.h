// The local registry database: named domains of settings, each one data object, kept in
// the table "registry" of an all-user and a current-user "global.db", or in memory only.
// Keys are typed views on a domain and on its nested objects; nothing is written until a
// domain is closed, replaced, or all domains are saved.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct IBuffer;

enum REG_SCOPE : LONG {
  REG_SCOPE_CURRENTUSER = 0,
  REG_SCOPE_ALLUSER = 1,
  REG_SCOPE_MEMORY = 2,
};

enum REG_FILE_TYPE : LONG {
  REG_FILE_TYPE_DB = 0,
};

enum REG_ARRAY_TYPE : LONG {
  REG_ARRAY_DWORD = 1,
  REG_ARRAY_STRING = 2,
  REG_ARRAY_BUFFER = 3,
};

struct ZV_INTERFACE IIMRegistryArray : IUnknown {
  static constexpr IID iid = "{881C345C-099F-47B7-939D-9E3675A61711}"_guid;
  virtual HRESULT GetType(LONG* kind) = 0;
  virtual HRESULT GetCount(DWORD* count) = 0;

 protected:
  ~IIMRegistryArray() = default;
};

struct ZV_INTERFACE IIMRegistryDWordArray : IIMRegistryArray {
  static constexpr IID iid = "{B67144B4-444F-4247-B58C-DB05F5663C70}"_guid;
  virtual HRESULT Add(DWORD value) = 0;
  virtual HRESULT GetAt(DWORD index, DWORD* value) = 0;

 protected:
  ~IIMRegistryDWordArray() = default;
};

struct ZV_INTERFACE IIMRegistryStringArray : IIMRegistryArray {
  static constexpr IID iid = "{FF70054C-EA67-421F-BFFF-708D5BCD3A91}"_guid;
  virtual HRESULT Add(BSTR value) = 0;
  virtual HRESULT GetAt(DWORD index, BSTR* value) = 0;

 protected:
  ~IIMRegistryStringArray() = default;
};

struct ZV_INTERFACE IIMRegistryBufferArray : IIMRegistryArray {
  static constexpr IID iid = "{EAB70C73-EB3A-40C8-B795-044C2707E71B}"_guid;
  virtual HRESULT Add(IBuffer* value) = 0;
  virtual HRESULT GetAt(DWORD index, IBuffer** value) = 0;

 protected:
  ~IIMRegistryBufferArray() = default;
};

// Getters answer 0xE0630001 for a missing name and 0xE0630002 for a value of another kind;
// setters and the create operations refuse with E_FAIL to change the kind of a value.
struct ZV_INTERFACE IIMRegistryKey : IUnknown {
  static constexpr IID iid = "{D74804FF-64B7-4DEB-A23C-931C39646E25}"_guid;
  virtual HRESULT CreateKey(BSTR name, IIMRegistryKey** key) = 0;
  virtual HRESULT OpenKey(BSTR name, IIMRegistryKey** key) = 0;
  // `array` receives the interface of the kind (IIMRegistryDWordArray, ...); an unknown
  // kind gives S_OK and null.
  virtual HRESULT CreateArray(BSTR name, LONG kind, IIMRegistryArray** array) = 0;
  virtual HRESULT OpenArray(BSTR name, LONG kind, IIMRegistryArray** array) = 0;
  // The nested objects and arrays themselves: changing them changes the domain.
  virtual HRESULT CreateKeyData(BSTR name, IBaseData** data) = 0;
  virtual HRESULT OpenKeyData(BSTR name, IBaseData** data) = 0;
  virtual HRESULT CreateArrayData(BSTR name, IBaseArray** array) = 0;
  virtual HRESULT OpenArrayData(BSTR name, IBaseArray** array) = 0;
  virtual HRESULT SetBool(BSTR name, BOOL value) = 0;
  virtual HRESULT GetBool(BSTR name, BOOL* value) = 0;
  virtual HRESULT SetByte(BSTR name, BYTE value) = 0;
  virtual HRESULT GetByte(BSTR name, BYTE* value) = 0;
  virtual HRESULT SetDWord(BSTR name, DWORD value) = 0;
  virtual HRESULT GetDWord(BSTR name, DWORD* value) = 0;
  virtual HRESULT SetString(BSTR name, BSTR value) = 0;
  virtual HRESULT GetString(BSTR name, BSTR* value) = 0;
  virtual HRESULT SetBuffer(BSTR name, IBuffer* value) = 0;
  virtual HRESULT GetBuffer(BSTR name, IBuffer** value) = 0;
  virtual HRESULT DeleteKey(BSTR name) = 0;
  // S_FALSE when the name is missing.
  virtual HRESULT DeleteValue(BSTR name) = 0;

 protected:
  ~IIMRegistryKey() = default;
};

struct ZV_INTERFACE IIMRegistry : IUnknown {
  static constexpr IID iid = "{B2712FD0-72C7-42D1-8C52-6C5DDE162126}"_guid;
  // Plain paths of the database files; E_FAIL when the file cannot be opened or prepared.
  virtual HRESULT SetAllUserPath(BSTR path) = 0;
  virtual HRESULT SetCurrentUserPath(BSTR path) = 0;
  virtual HRESULT RegisterDomain(BSTR name, LONG fileType, LONG scope, IIMRegistryKey** key) = 0;
  // With reload, a registered domain is dropped unwritten and read again, and it is
  // forgotten when closed.
  virtual HRESULT RegisterDomainEx(BSTR name, LONG fileType, LONG scope, BOOL reload, IIMRegistryKey** key) = 0;
  virtual HRESULT ReservedOperation(BSTR name, LONG value1, LONG value2, IUnknown* object) = 0;
  virtual HRESULT OpenDomain(BSTR name, IIMRegistryKey** key) = 0;
  // The domain becomes the given object itself, and is written at once.
  virtual HRESULT SetDomain(BSTR name, LONG scope, IBaseData* data) = 0;
  // Writes the domain; S_FALSE when it is not registered.
  virtual HRESULT CloseDomain(BSTR name) = 0;
  // Writes every domain and forgets them all.
  virtual HRESULT SaveAllDomains() = 0;

 protected:
  ~IIMRegistry() = default;
};
