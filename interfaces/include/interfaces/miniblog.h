// The user's miniblog: own items and the fellows' timeline, posting, forwarding and deleting,
// and the periodic report of the last item.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ISinkHelper;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CMiniBlogMgr = "{A4C8637D-B109-4D81-8558-3ACBBAFD82F2}"_guid;

// The outcome of a post, forward or delete: (code, MB id low half, high half, result or null).
struct ZV_INTERFACE IMiniBlogItemSink : IUnknown {
  static constexpr IID iid = "{5C0E3A71-2B8D-4F6A-9E13-7D4B2A6C8F01}"_guid;
  virtual HRESULT OnResult(LONG code, DWORD idLow, DWORD idHigh, IBaseData* result) = 0;

 protected:
  ~IMiniBlogItemSink() = default;
};

struct ZV_INTERFACE IMiniBlogMgr : IDispatch {
  static constexpr IID iid = "{7F3C0DF0-88A2-4816-A1CC-7ACDA3E9F621}"_guid;
  virtual HRESULT UpdateMyMB(ISinkHelper* cb) = 0;
  virtual HRESULT GetMyMBList(IBaseArray** list) = 0;
  virtual HRESULT UpdateFellowMB(ISinkHelper* cb) = 0;
  virtual HRESULT GetFellowMBList(IBaseArray** list) = 0;
  // "MBContent" and "MBType"; *requestId receives the id the call-back will be given.
  virtual HRESULT PostMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) = 0;
  // As PostMB, with "MBParentId".
  virtual HRESULT TransmitMB(IBaseData* argument, INT64* requestId, IMiniBlogItemSink* cb) = 0;
  // The item of the argument's "MBId".
  virtual HRESULT DeleteMB(IBaseData* argument, void* reserved, IMiniBlogItemSink* cb) = 0;
  virtual HRESULT GetMBItem(INT64 id, IBaseData** item) = 0;
  virtual HRESULT UpdateFollowMe(ISinkHelper* cb) = 0;
  virtual HRESULT GetFollowMeList(IBaseArray** list) = 0;
  virtual HRESULT UpdateMyFollow(ISinkHelper* cb) = 0;
  virtual HRESULT GetMyFollowList(IBaseArray** list) = 0;
  virtual HRESULT GetFellowInfo(DWORD uin, IBaseData** record) = 0;
  virtual HRESULT UpdateFellow(DWORD uin, IKeyedSinkBase* cb) = 0;
  virtual HRESULT AddFollow(DWORD uin, IKeyedSinkBase* cb) = 0;
  virtual HRESULT DelFollow(DWORD uin, IKeyedSinkBase* cb) = 0;
  // Asks the server for the report interval and restarts the report timer.
  virtual HRESULT UpLastItemInfo(ISinkHelper* cb) = 0;
  virtual HRESULT Reserved24(void*, void*, void*, void*) = 0;
  // The last item, reported at the next tick of the report timer.
  virtual HRESULT SetLastItemInfo(INT64 id, DWORD postValue, DWORD reserved, ISinkHelper* cb) = 0;

 protected:
  ~IMiniBlogMgr() = default;
};

struct ZV_INTERFACE IMiniBlogEvt : IUnknown {
  static constexpr IID iid = "{2BFD1073-7234-4BF4-94AF-FC1BD651AC38}"_guid;
  virtual HRESULT OnFellowMBListEvt(DWORD reserved) = 0;
  virtual HRESULT OnMyMBListEvt(DWORD reserved) = 0;
  // 1 posted, 2 forwarded, 4 from the timeline, 5 from the own list.
  virtual HRESULT OnMBItemEvt(DWORD event, DWORD idLow, DWORD idHigh, DWORD reserved) = 0;
  // Slots 6 and 7 are kept for the sinks' layout; this manager does not call them.
  virtual HRESULT Reserved6(DWORD reserved) = 0;
  virtual HRESULT Reserved7(DWORD reserved) = 0;
  // 0 the record was refreshed, 1 the user stopped following.
  virtual HRESULT OnFellowEvt(DWORD event, DWORD uin, DWORD reserved) = 0;

 protected:
  ~IMiniBlogEvt() = default;
};
