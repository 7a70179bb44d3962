// The black list and the add-contact authentication setting kept on the server.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct ISinkHelper;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CRightInfoMgr = "{A431652C-D0FE-412A-94EE-E8EF5BBF9604}"_guid;

struct ZV_INTERFACE IRightInfoMgr : IDispatch {
  static constexpr IID iid = "{94546923-2A4E-4FA7-B8DD-0DB2B22F6B6C}"_guid;
  // -2 with "cAddBuddyAuthType", -3 with "@CallbackResult_strFailPrompt", or -5.
  virtual HRESULT QueryAddBuddyAuth(DWORD uin, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelQueryAddBuddyAuth(IKeyedSinkBase* sink) = 0;
  // `setting`: "cAddBuddyAuthType" (byte); for type 3 "strAddBuddyQuestion", "strAddBuddyAnswer".
  // E_PENDING while another caller's setting is being sent.
  virtual HRESULT SetAddBuddyAuth(IBaseData* setting, ISinkHelper* sink) = 0;
  virtual HRESULT CancelSetAddBuddyAuth(ISinkHelper* sink) = 0;
  virtual HRESULT SyncBlackList(ISinkHelper* sink) = 0;
  virtual HRESULT CancelSyncBlackList(ISinkHelper* sink) = 0;
  virtual HRESULT GetBlackList(IBaseArray** uins) = 0;
  virtual HRESULT IsInBlackList(DWORD uin, BOOL* blocked, BOOL* isBuddy) = 0;
  // Makes the server's list equal to `newList`; E_PENDING while another update runs.
  virtual HRESULT UpdateBlackList(IBaseArray* newList, ISinkHelper* sink) = 0;
  virtual HRESULT CancelUpdateBlackList(ISinkHelper* sink) = 0;

 protected:
  ~IRightInfoMgr() = default;
};

struct ZV_INTERFACE IIMBlackListEvent : IUnknown {
  static constexpr IID iid = "{1343B181-A5AA-454A-8F35-79D527FB4B6A}"_guid;
  virtual HRESULT OnBlackListChanged(LONG reserved) = 0;

 protected:
  ~IIMBlackListEvent() = default;
};
