// Custom group head pictures: the server's head number of each group, the picture kept on
// disk for it, and fetching the picture when the numbers differ.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CCustomGroupHeadEx = "{73DCBD85-6AAA-4e61-8A33-8CD7A305CBE6}"_guid;

// The group event raised when a group's head picture changed.
inline constexpr LONG kGroupEventHeadChanged = 23;

struct ZV_INTERFACE ICustomGroupHeadEx : IUnknown {
  static constexpr IID iid = "{7CEED0F7-7780-494B-8F87-567F7B0B1E33}"_guid;
  // The group's head record ("dwCustomGroupHeadId", "dwCustomGroupHeadIdSrv",
  // "strCustomGroupHeadFile"); E_FAIL when there is none.
  virtual HRESULT GetHeadInfo(DWORD group, IBaseData** record) = 0;
  // S_OK when a fetch runs or was joined, 1 when nothing needs fetching, E_PENDING for group 0.
  virtual HRESULT Fetch(DWORD group, BOOL force, IKeyedSinkBase* sink) = 0;
  // Group 0: every group.
  virtual HRESULT RemoveFetchSink(DWORD group, IKeyedSinkBase* sink) = 0;
  // Fetches every group of the array in turn; the sink hears the request number.
  virtual HRESULT FetchMany(IBaseArray* groups, IKeyedSinkBase* sink, DWORD* request) = 0;
  virtual HRESULT RemoveFetchManySink(IKeyedSinkBase* sink) = 0;
  // Keeps the server's head number; *fetchDue tells whether the picture must be fetched.
  virtual HRESULT SetServerHeadId(DWORD group, DWORD serverId, BOOL* fetchDue) = 0;

 protected:
  ~ICustomGroupHeadEx() = default;
};
