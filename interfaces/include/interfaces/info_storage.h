// Info storage: the signed-in user's cached records in "private.db" (and the stock reference
// records in "stkrefdata.db"). A domain holds aspects; an aspect is one table of data objects
// keyed by a 32-bit id, read whole on first use and written back when it is committed.
// Callers change records in memory and mark the aspect modified; a background cycle writes
// modified aspects, one per second at most.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;

// Ids from this value up are not listed by GetIdList.
inline constexpr DWORD INFO_ID_FIRST_RESERVED = 0xFFFFFF00;
inline constexpr DWORD INFO_ID_RESERVED = 0xFFFFFFEE;

// Every operation but SetModified (and Commit when nothing changed) loads the table first
// and answers E_FAIL when it cannot.
struct ZV_INTERFACE IIMInfoAspect : IUnknown {
  static constexpr IID iid = "{F855F832-637A-4224-82DB-A3612F2642EF}"_guid;
  // The ids that hold a record and lie below 0xFFFFFF00, ascending.
  virtual HRESULT GetIdList(IBaseArray** ids) = 0;
  virtual HRESULT GetAllData(IBaseArray** records) = 0;
  // The stored record itself; 0x80070490 for an id never stored, S_OK and null for a
  // removed one.
  virtual HRESULT GetData(DWORD id, IBaseData** record) = 0;
  virtual HRESULT GetOrCreateData(DWORD id, IBaseData** record) = 0;
  // Merges into a held record, or stores the object itself.
  virtual HRESULT SetData(DWORD id, IBaseData* record) = 0;
  // S_FALSE when the id is unknown.
  virtual HRESULT RemoveData(DWORD id) = 0;
  virtual HRESULT GetReservedData(IBaseData** record) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT SetModified() = 0;
  // S_FALSE when not modified.
  virtual HRESULT Commit() = 0;

 protected:
  ~IIMInfoAspect() = default;
};

struct ZV_INTERFACE IIMInfoDomain : IUnknown {
  static constexpr IID iid = "{2CC46844-577E-432E-AC8E-26905B9B0E97}"_guid;
  virtual HRESULT GetAspect(BSTR name, IIMInfoAspect** aspect) = 0;

 protected:
  ~IIMInfoDomain() = default;
};

struct ZV_INTERFACE IIMInfoStorage : IUnknown {
  static constexpr IID iid = "{0188AB44-A814-4D26-9732-40233FF8BCD9}"_guid;
  // The user's "private.db" under "UserDataRoot:". A second Init for the same user fails; one
  // for another user first writes and forgets the previous user's records.
  virtual HRESULT Init(DWORD uin, DWORD reserved) = 0;
  // E_FAIL before Init or for a missing argument.
  virtual HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) = 0;

 protected:
  ~IIMInfoStorage() = default;
};

struct ZV_INTERFACE IStkInfoStorage : IUnknown {
  static constexpr IID iid = "{92149E06-D73B-45EF-81A1-3F055764DF8F}"_guid;
  // "GlobalDataRegistry:stkrefdata.db", seeded from "platformsys:stkrefdata.db".
  virtual HRESULT Init() = 0;
  virtual HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) = 0;

 protected:
  ~IStkInfoStorage() = default;
};
