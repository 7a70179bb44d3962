// The accounts that signed in on this machine before, with their last status, a remembered
// password digest and at most one account that signs in by itself, plus the three login
// options. The list is shared by every user of the machine; the password digests are kept
// apart, readable by the system user alone.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;

inline constexpr CLSID CLSID_CLoginAccountMgr = "{E42669BA-AB74-4CD2-A75E-4B148141E6E5}"_guid;

// Records hold "bsAccount", "dwUin", "cState", "boolAutoLogin", "boolSaveAccountPassW",
// "bufAccountPassW" (the 16-byte digest when it is kept for this system user) and
// "bufVerifyFlag"; the options object "boolSaveAccountName", "boolSaveAccountPassW" and
// "boolAutoLogin".
struct ZV_INTERFACE ILoginAccountMgr : IDispatch {
  static constexpr IID iid = "{BDD3E0A1-1134-45E9-9E8D-446D7AF7E364}"_guid;
  // Copies the three options the settings hold; after a sign-in, saves the account again
  // with the settings' "cState".
  virtual HRESULT SetConfig(IBaseData* settings) = 0;
  // The stored options object itself; *options must be null on entry.
  virtual HRESULT GetConfig(IBaseData** options) = 0;
  // Writes the options object handed out by GetConfig.
  virtual HRESULT SaveConfig() = 0;
  // Empties the array and appends copies of the records, the latest sign-in last.
  virtual HRESULT GetAccountList(IBaseArray* list) = 0;
  // Copies the record of the account (compared exactly) into `record`; E_FAIL without one.
  virtual HRESULT GetAccount(BSTR account, IBaseData* record) = 0;
  virtual HRESULT ClearPassword(BSTR account) = 0;
  virtual HRESULT RemoveAccount(BSTR account) = 0;
  virtual HRESULT RemoveAllAccounts() = 0;

 protected:
  ~ILoginAccountMgr() = default;
};
