// Finding people on the server: searches by conditions or account, the public information
// of found users and the names of strangers.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct ISinkHelper;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CContactFingerMgr = "{77C55F1C-3F70-42E4-95E7-8F7D2D9166C9}"_guid;

struct ZV_INTERFACE IContactFingerMgr : IUnknown {
  static constexpr IID iid = "{8D427B12-685B-4492-8858-E687534884D2}"_guid;
  // The sink's key is the running number of the account's request.
  virtual HRESULT FindByAccount(BSTR account, IKeyedSinkBase* sink) = 0;
  // E_PENDING while another caller's search is under way.
  virtual HRESULT SearchByConditions(IBaseData* conditions, ISinkHelper* sink) = 0;
  virtual HRESULT CancelSearchByConditions(ISinkHelper* sink) = 0;
  virtual HRESULT GetFoundUsersInfo(IBaseArray* uins, ISinkHelper* sink) = 0;
  virtual HRESULT CancelGetFoundUsersInfo(ISinkHelper* sink) = 0;
  // Merged while the same array object is being fetched (E_PENDING); the sink's key is the
  // request's running number.
  virtual HRESULT GetStrangersInfo(IBaseArray* uins, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelGetStrangersInfo(IKeyedSinkBase* sink) = 0;

 protected:
  ~IContactFingerMgr() = default;
};
