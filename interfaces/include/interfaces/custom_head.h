// Custom heads: per user the custom head picture announced by the server and the copy kept
// under "UserDataMisc:heads/", downloaded over HTTP and checked before it is stored.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

inline constexpr CLSID CLSID_CCustomHeadEx = "{72D592C7-624F-4CD3-8C3A-5348FFF9A61A}"_guid;

// A face id above 0xFFFF is a custom head id; up to 0xFFFF it is a system face.
inline constexpr DWORD kMaxSystemFace = 0xFFFF;

// Kernel's own entry: a contact's face id arrived with its information.
struct ZV_INTERFACE ICustomHeadEx : IUnknown {
  static constexpr IID iid = "{3862F946-F3D2-4573-A27C-1E5A779D9D0F}"_guid;
  // `info` holds "@dwFaceId". 1 when the user went back to a system face.
  virtual HRESULT OnContactFaceInfo(DWORD uin, IBaseData* info, BOOL inBatch) = 0;

 protected:
  ~ICustomHeadEx() = default;
};

// Keyed sinks hear (code, uin or 0, null), unkeyed ones (code, null); -2 success, -3 failure.
struct ZV_INTERFACE ICustomHeadMgr : IUnknown {
  static constexpr IID iid = "{09963DAE-966B-4D5D-8B26-65F608D1FD70}"_guid;
  // The stored record: "dwCustomHeadId", "dwCustomHeadIdSrv", "strCustomHeadFile".
  virtual HRESULT GetCustomHeadInfo(DWORD uin, IBaseData** record) = 0;
  virtual HRESULT UpdateSelfHead(BOOL force, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelSelfHead(IKeyedSinkBase* sink) = 0;
  // Fetches every buddy's changed head, one at a time.
  virtual HRESULT UpdateAllHeads(ISinkHelper* sink) = 0;
  virtual HRESULT CancelAllHeads(ISinkHelper* sink) = 0;
  // 1 when nothing is to be fetched; E_PENDING for Uin 0.
  virtual HRESULT UpdateHead(DWORD uin, BOOL force, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelHead(DWORD uin, IKeyedSinkBase* sink) = 0;
  // Fetches the changed heads of the listed users that are not buddies.
  virtual HRESULT UpdateHeadsOfList(IBaseArray* uins, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelHeadsOfList(IKeyedSinkBase* sink) = 0;

 protected:
  ~ICustomHeadMgr() = default;
};
