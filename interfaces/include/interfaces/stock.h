// The stock modules' services: the quote login, market data, minute data, diagnosis scores,
// day K-lines, asset figures, news items, the stock search, the own-stock rankings and the
// stocks two users share. This is the one declaration, in the owners' slot order; owners not
// built yet are declared up to the operations callers use.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ICSReplySink;
struct IProtocolParseBase;
struct ISinkHelper;

struct ZV_INTERFACE IStockCenter : IDispatch {
  static constexpr IID iid = "{B3829AD4-FF9E-46AD-9547-38E59E3A1474}"_guid;
  // E_FAIL while a login runs; otherwise starts one (or joins the waiting sinks). The sink
  // hears -2, -4 with "@CallbackResult_strFailPrompt", or -6.
  virtual HRESULT Login(ISinkHelper* sink) = 0;  // 7
  // Send a request through the Rebuild / Market server's processor; E_FAIL without one.
  virtual HRESULT SendToRebuild(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) = 0;  // 8
  virtual HRESULT SendToMarket(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) = 0;   // 9
  // Joins or starts a login; E_FAIL when no login was ever started.
  virtual HRESULT Relogin(ISinkHelper* sink) = 0;  // 10
  virtual BOOL IsLoginIdle() = 0;                  // 11
  virtual HRESULT Logout() = 0;                    // 12
  virtual BOOL IsStockOffline() = 0;               // 13
  virtual BOOL IsInitDone() = 0;                   // 14
  virtual BOOL IsAutoReloginStopped() = 0;         // 15
  // The tick count of the next automatic relogin; 0xFFFFFFFF when none is due.
  virtual HRESULT GetNextReloginTick(DWORD* tick) = 0;  // 16
  // The server's channel closed: a broken connection while online.
  virtual HRESULT RaiseMarketNetbroken(LONG error) = 0;   // 17
  virtual HRESULT RaiseRebuildNetbroken(LONG error) = 0;  // 18
  // The stock service ticket as text; E_FAIL when there is none.
  virtual HRESULT GetTicket(BSTR* ticket) = 0;         // 19
  virtual HRESULT InternalOnMarketInitNotice() = 0;    // 20
  virtual HRESULT InternalOnMarketInitFinished() = 0;  // 21
  virtual HRESULT StartAutoUpdateReference() = 0;      // 22

 protected:
  ~IStockCenter() = default;
};

// The stock login's progress, fired to every sink registered under this identifier.
struct ZV_INTERFACE IStockLoginEvent : IUnknown {
  static constexpr IID iid = "{03F5A69D-B4C7-43CC-8B55-B1AAC2D449B5}"_guid;
  virtual HRESULT OnLoginStart() = 0;                                   // 3
  virtual HRESULT OnLoginEnd() = 0;                                     // 4
  virtual HRESULT OnLoginSucceeded(LONG reserved, LONG succTimes) = 0;  // 5

 protected:
  ~IStockLoginEvent() = default;
};

// The stock side's online and initialising states changed.
struct ZV_INTERFACE IStockStatusEvent : IUnknown {
  static constexpr IID iid = "{E292E4D0-A293-4964-B1F9-3E227BA61EC4}"_guid;
  virtual HRESULT OnStatusChanged(BOOL onlineOld, BOOL online, BOOL initOld, BOOL init) = 0;  // 3

 protected:
  ~IStockStatusEvent() = default;
};

struct ZV_INTERFACE IStockMarket : IUnknown {
  static constexpr IID iid = "{074673B3-ACB4-4A60-B2BF-78E540EB7321}"_guid;
  virtual HRESULT SubscribeStock(DWORD index, BOOL subscribe) = 0;  // 3
  virtual HRESULT CommitSubscription() = 0;                         // 4
  // The last market data; 0x80070490 when the stock has none.
  virtual HRESULT GetMarketData(DWORD index, IBaseData** data) = 0;  // 5
  // flag = the data holds no last price.
  virtual HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) = 0;  // 6
  // "dwStkTxtime" of the first default index; 0xFFFFFFFF and E_FAIL without it.
  virtual HRESULT GetMarketTime(DWORD* time) = 0;  // 7
  // Sends every subscribed stock again; S_FALSE when nothing is subscribed. `sink` answers a
  // keyed call-back interface and hears the result under `key`.
  virtual HRESULT InternalResetAllActiveMarketToServer(IUnknown* sink, DWORD* key) = 0;  // 8
  virtual HRESULT ResetAllMarketData() = 0;                                              // 9
  // A market data push (command 2565) from the Market server.
  virtual HRESULT OnMarketDataUpdate(WORD command, IBaseData* push, IBaseData** outData,
                                     IUnknown** outObject) = 0;  // 10

 protected:
  ~IStockMarket() = default;
};

// Sinks registered under this identifier hear which stocks' market data changed.
struct ZV_INTERFACE IStockMarketEvent : IUnknown {
  static constexpr IID iid = "{445DBD62-D367-47C5-91E5-110064EB2C1B}"_guid;
  // The stock indexes (dwords) whose data changed.
  virtual HRESULT OnMarketDataUpdated(IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStockMarketEvent() = default;
};

struct ZV_INTERFACE IStockMinute : IUnknown {
  static constexpr IID iid = "{B9B9C3A7-E041-4602-B4F8-C61D5B240F62}"_guid;
  virtual HRESULT SubscribeMinute(DWORD index, BOOL subscribe) = 0;  // 3
  // `sink` answers a keyed call-back interface and hears the result keyed by the stock index.
  virtual HRESULT UpdateMinuteData(DWORD index, IUnknown* sink) = 0;              // 4
  virtual HRESULT GetMinuteDataList(DWORD index, IBaseArray** list) = 0;          // 5
  virtual HRESULT NeedUpdateMinuteData(DWORD index) = 0;                          // 6
  virtual HRESULT GetMinuteIndex(DWORD index, LONGLONG time, DWORD* minute) = 0;  // 7
  virtual HRESULT ResetAllMinuteData() = 0;                                       // 8
  virtual HRESULT ClearMinuteUpdateFlags() = 0;                                   // 9
  virtual HRESULT UpdateAllSubscribedMinuteData() = 0;                            // 10
  virtual HRESULT UpdateMinuteFromMarket(IBaseArray* indexes) = 0;                // 11

 protected:
  ~IStockMinute() = default;
};

// Sinks registered under this identifier hear which minute points of a watched stock changed.
struct ZV_INTERFACE IStockMinuteEvent : IUnknown {
  static constexpr IID iid = "{52B899DA-E6EA-45A9-BCAF-9F97C0055C16}"_guid;
  // The changed points (data objects), or the stock's whole list after a reset.
  virtual HRESULT OnMinuteDataUpdated(DWORD index, IBaseArray* points) = 0;  // 3

 protected:
  ~IStockMinuteEvent() = default;
};

// Diagnosis scores of stocks, subscribed on the Market server.
struct ZV_INTERFACE IStockRadarChart : IUnknown {
  static constexpr IID iid = "{B4F20025-D5C4-4F25-9946-4EFDECB2E6CA}"_guid;
  virtual HRESULT SubscribeRadarChart(WORD index, BOOL subscribe) = 0;                       // 3
  virtual HRESULT CommitRadarSubscription() = 0;                                             // 4
  virtual HRESULT GetRadarChartData(WORD index, IBaseData** data) = 0;                       // 5
  virtual HRESULT InternalResetAllActiveRadarChartToServer(IUnknown* sink, DWORD* key) = 0;  // 6
  // A score push (command 2574) from the Market server.
  virtual HRESULT RadarChartDataUpdate(WORD command, IBaseData* push, IBaseData** outData,
                                       IUnknown** outObject) = 0;  // 7

 protected:
  ~IStockRadarChart() = default;
};

// Sinks registered under this identifier hear whose diagnosis scores arrived.
struct ZV_INTERFACE IStockRadarChartSink : IUnknown {
  static constexpr IID iid = "{16C4376F-A65B-48C3-A5ED-69069F828FF7}"_guid;
  // The stock indexes (dwords) in message order.
  virtual HRESULT OnRadarChartDataUpdate(IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStockRadarChartSink() = default;
};

// The recent day K-lines of stocks, fetched from the Rebuild server and kept across runs.
struct ZV_INTERFACE IStkDayKLine : IUnknown {
  static constexpr IID iid = "{DB72AB19-C57C-4FEA-91A8-2943D5FEE708}"_guid;
  virtual HRESULT SetDayKLineInterest(WORD index, BOOL add) = 0;  // 3
  // `sink` answers a keyed call-back interface and hears the result keyed by the stock index.
  virtual HRESULT UpdateNowDayKLineData(WORD index, IUnknown* sink) = 0;  // 4
  // The cached K-line records, oldest first; 0x80070490 when none are cached.
  virtual HRESULT GetDayKLineData(WORD index, IBaseArray** list) = 0;  // 5

 protected:
  ~IStkDayKLine() = default;
};

// Sinks registered under this identifier hear that a watched stock's day K-lines arrived.
struct ZV_INTERFACE IStkDayKLineSink : IUnknown {
  static constexpr IID iid = "{04ADD87A-AB4B-4E2D-87F6-A4BBC14BD4C2}"_guid;
  virtual HRESULT OnDayKLineDataUpdate(WORD index, DWORD firstDate, DWORD lastDate, IBaseArray* records) = 0;  // 3

 protected:
  ~IStkDayKLineSink() = default;
};

// Net asset and net profit of stocks, fetched once per trade date.
struct ZV_INTERFACE IStkAssetInfo : IUnknown {
  static constexpr IID iid = "{A8059092-69B3-43EF-922C-E56FE522194F}"_guid;
  // `indexes` holds word stock indexes; `sink` answers a keyed call-back interface and hears
  // the result under `key`.
  virtual HRESULT UpdateNowAssetInfoData(IBaseArray* indexes, IUnknown* sink, DWORD* key) = 0;  // 3
  virtual HRESULT GetAssetInfoData(WORD index, IBaseArray** list) = 0;                          // 4

 protected:
  ~IStkAssetInfo() = default;
};

// Sinks registered under this identifier hear whose asset figures were stored.
struct ZV_INTERFACE IStkAssetInfoSink : IUnknown {
  static constexpr IID iid = "{C1C49A2C-F703-44B8-A5FD-953C09D68228}"_guid;
  virtual HRESULT OnAssetInfoDataUpdate(IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStkAssetInfoSink() = default;
};

// The news items of stocks, fetched newest-first after the newest one held.
struct ZV_INTERFACE IStkInfoMine : IUnknown {
  static constexpr IID iid = "{4896D43A-85C6-4805-A60E-ECE4EDF62BC6}"_guid;
  // `sink` answers a keyed call-back interface and hears the result keyed by the stock index.
  virtual HRESULT UpdateNowInfoMineData(WORD index, IUnknown* sink) = 0;  // 3
  virtual HRESULT GetInfoMineData(WORD index, IBaseArray** list) = 0;     // 4

 protected:
  ~IStkInfoMine() = default;
};

// Sinks registered under this identifier hear which stock got new news items.
struct ZV_INTERFACE IStkInfoMineSink : IUnknown {
  static constexpr IID iid = "{392C5277-E2AB-45C8-8268-9C0E52D17B69}"_guid;
  // One dword element: the stock index.
  virtual HRESULT OnInfoMineDataUpdate(IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStkInfoMineSink() = default;
};

struct ZV_INTERFACE IStockSearcher : IUnknown {
  static constexpr IID iid = "{D5A7F56F-A1CC-40F0-B60D-C34C8AF85A0A}"_guid;
  // The stocks matching the text, best first, each with "dwStockIndex", "pStkRefData" and
  // "matchtype"; E_FAIL for an empty text. The array is shared with the cache: read only.
  virtual HRESULT SearchStock(BSTR text, IBaseArray** results) = 0;  // 3
  virtual HRESULT ClearSearchCache() = 0;                            // 4

 protected:
  ~IStockSearcher() = default;
};

struct ZV_INTERFACE ISelfStkRank : IUnknown {
  static constexpr IID iid = "{C5F21292-DA63-41F5-8133-C3358EF6A86F}"_guid;
  // The stored ranking of that type: stock data objects with "dwMarketType", "strStockCode",
  // "dwSelectTimes" and "cRankStatus"; 0x80070490 when none is stored.
  virtual HRESULT GetSelfStkRank(DWORD type, IBaseArray** list) = 0;  // 3
  // Asks the server for the ranking unless a request for the type is outstanding; the keyed
  // sink hears the result with the type as its key, and ISelfStkRankEvent follows a success.
  virtual HRESULT UpdateSelfStkRank(DWORD type, IUnknown* sink) = 0;  // 4
  // Forgets the sink; the request stays outstanding and its answer is still stored.
  virtual HRESULT CancelSelfStkRank(DWORD type, IUnknown* sink) = 0;  // 5

 protected:
  ~ISelfStkRank() = default;
};

// Sinks registered under this identifier hear that a ranking was renewed.
struct ZV_INTERFACE ISelfStkRankEvent : IUnknown {
  static constexpr IID iid = "{4361EF71-8D50-4804-B54E-7374E7FD25AA}"_guid;
  virtual HRESULT OnSelfStkRankUpdated(DWORD type) = 0;  // 3

 protected:
  ~ISelfStkRankEvent() = default;
};

// The stocks the own user and another user both follow.
struct ZV_INTERFACE ISameSelfStk : IUnknown {
  static constexpr IID iid = "{3B31C6E2-F9C8-4156-9E1F-3B6F1DAB022B}"_guid;
  // The cached stock keys ("dwMarketType", "strStockCode"); 0x80070490 when none is cached.
  virtual HRESULT GetSameSelfStk(DWORD uin, IBaseArray** keys) = 0;  // 3
  // Asks the server for the user's list unless a request is outstanding; ISameSelfStkEvent
  // follows the answer.
  virtual HRESULT UpdateSameSelfStk(DWORD uin, IUnknown* sink) = 0;  // 4
  virtual HRESULT CancelSameSelfStk(DWORD uin, IUnknown* sink) = 0;  // 5

 protected:
  ~ISameSelfStk() = default;
};

// Sinks registered under this identifier hear that a user's shared stocks were answered.
struct ZV_INTERFACE ISameSelfStkEvent : IUnknown {
  static constexpr IID iid = "{3268B200-D1A5-46C7-B4D4-4704CDC7A338}"_guid;
  virtual HRESULT OnSameSelfStkUpdated(DWORD uin) = 0;  // 3

 protected:
  ~ISameSelfStkEvent() = default;
};
