// The per-user chat settings of the chat windows, as every module that reads them calls them
// (their owner's slot order; unnamed slots are placeholders). Their owner is not built yet:
// this is the one declaration.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;

struct ZV_INTERFACE ITalkpaneSetting : IUnknown {
  static constexpr IID iid = "{B453F4F0-459F-4C48-AEE4-2870559F0CE1}"_guid;
  virtual HRESULT GetSendMsgByEnter(BOOL* on) = 0;                                            // 3
  virtual HRESULT SetSendMsgByEnter(BOOL on) = 0;                                             // 4
  virtual HRESULT Reserved5() = 0;                                                            // 5
  virtual HRESULT Reserved6() = 0;                                                            // 6
  virtual HRESULT Reserved7() = 0;                                                            // 7
  virtual HRESULT Reserved8() = 0;                                                            // 8
  virtual HRESULT Reserved9() = 0;                                                            // 9
  virtual HRESULT Reserved10() = 0;                                                           // 10
  virtual HRESULT GetSendFileConfig(DWORD uin, BOOL* save, DWORD* degree, BSTR* folder) = 0;  // 11
  virtual HRESULT SetSendFileConfig(DWORD uin, BOOL save, DWORD degree, BSTR folder) = 0;     // 12
  virtual HRESULT Reserved13() = 0;                                                           // 13
  virtual HRESULT Reserved14() = 0;                                                           // 14
  virtual HRESULT Reserved15() = 0;                                                           // 15
  virtual HRESULT Reserved16() = 0;                                                           // 16
  virtual HRESULT Reserved17() = 0;                                                           // 17
  virtual HRESULT Reserved18() = 0;                                                           // 18
  virtual HRESULT GetTempBlackList(DWORD uin, IBaseArray** list) = 0;                         // 19
  virtual HRESULT SetTempBlackList(DWORD uin, IBaseArray* list) = 0;                          // 20
  // Found when an entry of "AllUserTempBlack"'s "OneBlackList" has that "dwTempID"; index -1
  // when not found.
  virtual HRESULT IsInTempBlackList(DWORD uin, BOOL* found, LONG* index) = 0;  // 21

 protected:
  ~ITalkpaneSetting() = default;
};
