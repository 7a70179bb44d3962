// One account value text per user number, kept in the signed-in user's info storage
// (domain "Contact", aspect "AccountMgr": "dwAccoutUin", "strAccountValue"), and the look-up
// of a user by that text.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;

// Our own identifier; the class is looked up through IContactAccountMgr.
inline constexpr CLSID CLSID_CContactAccountMgr = "{5C2D9E14-7A3B-4F60-8E91-B4D7C0A6F253}"_guid;

struct ZV_INTERFACE IContactAccountMgr : IUnknown {
  static constexpr IID iid = "{CBC5047F-295A-4158-AACF-98D249C8204A}"_guid;
  // Reads the own Uin from the IM centre.
  virtual HRESULT UpdateSelfUin() = 0;
  // The stored item of the Uin itself, created empty when missing.
  virtual HRESULT GetAccountItem(DWORD uin, IBaseData** item) = 0;
  // The first item (ascending Uin) whose value equals the text without regard to case;
  // 0x80070490 when none does.
  virtual HRESULT FindByAccountValue(BSTR value, IBaseData** item) = 0;
  virtual HRESULT Reserved1(void* first, void* second, void* third) = 0;
  virtual HRESULT Reserved2(void* first, void* second) = 0;
  // Each entry's value replaces the value of the stored item of its Uin; entries without a
  // stored item are ignored.
  virtual HRESULT MergeAccountValues(IBaseArray* entries) = 0;
  // Hands the own Uin and name to the crash report when the own item is stored.
  virtual HRESULT SetCrashReportAccount() = 0;
  virtual HRESULT EnumAccountValues() = 0;

 protected:
  ~IContactAccountMgr() = default;
};
