// Buddy levels: the level and experience of users per level kind (only kind 1 is in use)
// and the level table, downloaded from the server and kept per user.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CBuddyLevelMgr = "{7620675F-F400-41F2-8D13-185E049AB05E}"_guid;

// Sinks hear (code, kind or uin, result data or null).
struct ZV_INTERFACE IBuddyLevelMgr : IUnknown {
  static constexpr IID iid = "{D84D55B7-69D7-4855-A40E-A8B88B1940C1}"_guid;
  virtual HRESULT RequestAllBuddyLevels(LONG kind, IKeyedSinkBase* sink) = 0;
  virtual HRESULT RequestBuddyLevel(DWORD uin, IKeyedSinkBase* sink) = 0;
  // A copy of the stored entry ("wLevel", "dwExp").
  virtual HRESULT GetBuddyLevel(DWORD uin, LONG kind, IBaseData** data) = 0;
  virtual HRESULT RequestLevelTable(LONG kind, IKeyedSinkBase* sink) = 0;
  // The stored table: data objects with "wLevel" and "dwExp" in the server's order.
  virtual HRESULT GetLevelTable(LONG kind, IBaseArray** table) = 0;

 protected:
  ~IBuddyLevelMgr() = default;
};

// Told to the sinks registered on the extension point of this identifier.
struct ZV_INTERFACE IBuddyLevelEvt : IUnknown {
  static constexpr IID iid = "{68E342CC-C104-4C36-9324-8986E5DED1CB}"_guid;
  virtual HRESULT OnBuddyLevelChanged(LONG kind, DWORD uin) = 0;
  virtual HRESULT OnLevelTableChanged(LONG reserved) = 0;

 protected:
  ~IBuddyLevelEvt() = default;
};
