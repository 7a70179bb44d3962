// Remarks the user wrote for his buddies: downloaded page by page since the last complete
// download, uploaded one contact at a time.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

inline constexpr CLSID CLSID_CContactRemarkMgr = "{EE076C65-AF6C-4945-B877-6B7BEC9BCDE7}"_guid;

struct ZV_INTERFACE IContactRemarkMgr : IUnknown {
  static constexpr IID iid = "{5819D288-5B57-495D-85A8-29F557FF7B8B}"_guid;
  // The stored record of a buddy ("dwUin", "strRemark"); E_FAIL for anyone else.
  virtual HRESULT GetRemarkInfo(DWORD uin, IBaseData** record) = 0;
  // The sink hears (code, result).
  virtual HRESULT UpdateAllRemarks(ISinkHelper* sink) = 0;
  virtual HRESULT CancelUpdateAllRemarks(ISinkHelper* sink) = 0;
  // `info` holds "strRemark"; the sink hears (code, uin, result).
  virtual HRESULT UploadRemarkInfo(DWORD uin, IBaseData* info, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelUploadRemark(DWORD uin, IKeyedSinkBase* sink) = 0;

 protected:
  ~IContactRemarkMgr() = default;
};
