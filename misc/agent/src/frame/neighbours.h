// Services of modules not built yet (the tray, the stock modules and the group card query)
// that Sundrix calls, declared up to the operations used in their owners' slot order; unnamed
// slots are placeholders. Kept in a namespace of their own so that they never meet the owners'
// declarations in one program. The chat sessions, own stocks and chat settings are the
// controls' single declarations, included here for the callers.
#pragma once

#include "port/bstr.h"
#include "port/com.h"
#include "widgetry/chat_sessions.h"
#include "widgetry/self_stocks.h"
#include "widgetry/talkpane_setting.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

namespace sundrix::neighbours {

struct ITrayMgr : IUnknown {
  static constexpr IID iid = "{48E44717-5969-43A8-84FF-118BF55685B1}"_guid;
  virtual HRESULT SetMsgOrder(int mode) = 0;
  virtual HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) = 0;
  virtual HRESULT RemoveTrayIcon() = 0;
  // Announces a pending message of (main type, subtype, key) in the tray.
  virtual HRESULT AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) = 0;

 protected:
  ~ITrayMgr() = default;
};

struct IStockCenter : IDispatch {
  static constexpr IID iid = "{B3829AD4-FF9E-46AD-9547-38E59E3A1474}"_guid;
  // E_FAIL while a login runs; otherwise starts one (or joins the waiting sinks).
  virtual HRESULT Login(ISinkHelper* sink) = 0;  // 7
  virtual HRESULT Reserved8() = 0;               // 8
  virtual HRESULT Reserved9() = 0;               // 9
  virtual HRESULT Reserved10() = 0;              // 10
  virtual BOOL IsLoginIdle() = 0;                // 11
  virtual HRESULT Logout() = 0;                  // 12
  virtual BOOL IsStockOffline() = 0;             // 13
  virtual BOOL IsInitDone() = 0;                 // 14

 protected:
  ~IStockCenter() = default;
};

struct IStockMarket : IUnknown {
  static constexpr IID iid = "{074673B3-ACB4-4A60-B2BF-78E540EB7321}"_guid;
  virtual HRESULT SubscribeStock(DWORD index, BOOL subscribe) = 0;  // 3
  virtual HRESULT CommitSubscription() = 0;                         // 4
  // The last market data; 0x80070490 when the stock has none.
  virtual HRESULT GetMarketData(DWORD index, IBaseData** data) = 0;  // 5
  // flag = the data holds no last price.
  virtual HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) = 0;  // 6

 protected:
  ~IStockMarket() = default;
};

struct ISelfStkRank : IUnknown {
  static constexpr IID iid = "{C5F21292-DA63-41F5-8133-C3358EF6A86F}"_guid;
  // The ranking of that kind: a data array of stock data objects.
  virtual HRESULT GetSelfStkRank(DWORD type, IBaseArray** list) = 0;
  virtual HRESULT UpdateSelfStkRank(DWORD type, IUnknown* sink) = 0;

 protected:
  ~ISelfStkRank() = default;
};

// The group card query: no module serves it yet, so the look-up normally fails.
struct IGroupFingerQuery : IUnknown {
  static constexpr IID iid = "{A81C56FD-A4DD-493E-B3B6-AB67F72C1BED}"_guid;
  // 0 or more: accepted; the sink later hears (-2 and the card, or a failure, group id, reply).
  virtual HRESULT QueryGroupFinger(DWORD groupId, LONG kind, IKeyedSinkBase* sink) = 0;

 protected:
  ~IGroupFingerQuery() = default;
};

}  // namespace sundrix::neighbours
