// The list of stock experts with their profitability figures, kept in the user's info
// storage and fetched again at the time the server names. Main thread only.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;

inline constexpr CLSID CLSID_CStkExpertMgr = "{B4E1C6A3-72D9-4E85-8F0A-3C59D1E7A426}"_guid;

struct ZV_INTERFACE IStkExpertMgr : IDispatch {
  static constexpr IID iid = "{E8AC3D3A-AAC8-4C05-AE89-343A21834881}"_guid;
  // `*list` must be null; a new array of the stored experts' Uins, ascending.
  virtual HRESULT GetStkExpertList(IBaseArray** list) = 0;
  // `*record` must be null; the stored record itself ("nWeekProfitability",
  // "nQuarterlyProfitability", "dwSuccRate"); S_OK and null for an emptied record,
  // 0x80070490 for a Uin never stored.
  virtual HRESULT GetStkExpertInfo(DWORD uin, IBaseData** record) = 0;
  // Fetches the list now (joins a fetch under way).
  virtual HRESULT RefreshStkExpertList() = 0;

 protected:
  ~IStkExpertMgr() = default;
};

// Registered by the windows on the extension point of this identifier.
struct ZV_INTERFACE IStkExpertEventSink : IUnknown {
  static constexpr IID iid = "{6E061BBA-EAED-4501-8934-5056C8011F2B}"_guid;
  virtual HRESULT OnStkExpertListChanged() = 0;

 protected:
  ~IStkExpertEventSink() = default;
};
