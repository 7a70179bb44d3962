// Services of modules not built yet (the chat windows, the tray, the stock modules and the
// group card query) that Sundrix calls, declared up to the operations used in their owners'
// slot order; unnamed slots are placeholders. Kept in a namespace of their own so that they
// never meet the owners' declarations in one program.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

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

// Chat session kinds of the session router.
inline constexpr LONG kSessionBuddy = 0;
inline constexpr LONG kSessionGroup = 1;
inline constexpr LONG kSessionTemp = 2;
inline constexpr LONG kSessionDiscussion = 3;

// Session commands (DoAction).
inline constexpr int kActionNotice = 101;    // a tip for the window's notice strip
inline constexpr int kActionShowPack = 102;  // "iMsgPack": a pack to show in the message view

struct IChatSession : IDispatch {
  static constexpr IID iid = "{2D615762-0746-4B9E-B2F4-452492129F3A}"_guid;
  virtual HRESULT Initialize(DWORD key, int type, IBaseData* context) = 0;  // 7
  virtual HRESULT GetKey(DWORD* key, int* type) = 0;                        // 8
  virtual HRESULT GetFramePosition(IBaseData** position) = 0;               // 9
  virtual HRESULT GetWindowHandle(HWND* window) = 0;                        // 10
  virtual HRESULT Close() = 0;                                              // 11
  virtual HRESULT OnWindowEvent(int event, IBaseData* data) = 0;            // 12
  virtual HRESULT SendInput() = 0;                                          // 13
  virtual HRESULT DoAction(int action, IBaseData* param) = 0;               // 14
  virtual HRESULT OnNotify(IBaseData* data) = 0;                            // 15
  // The chat window object itself (null while there is none).
  virtual HRESULT GetWindow(void** window) = 0;  // 16

 protected:
  ~IChatSession() = default;
};

struct IChatSessionMgr : IUnknown {
  static constexpr IID iid = "{B295591C-D347-400A-BA29-F4F9F9A91C39}"_guid;
  // Opens or raises the chat window of (key, type); the caller releases the session.
  virtual HRESULT OpenSession(DWORD key, LONG type, IBaseData* context, IChatSession** session) = 0;
  virtual HRESULT FindSession(DWORD key, LONG type, IChatSession** session) = 0;

 protected:
  ~IChatSessionMgr() = default;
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

struct ISelfStockMgr : IDispatch {
  static constexpr IID iid = "{812310A3-B2F2-40E3-B907-89BAADDF854E}"_guid;
  virtual HRESULT Reserved7() = 0;  // 7
  virtual HRESULT Reserved8() = 0;  // 8
  virtual HRESULT Reserved9() = 0;  // 9
  // Reloads the own-stock lists.
  virtual HRESULT UpdateSelfStockList(IUnknown* sink) = 0;  // 10

 protected:
  ~ISelfStockMgr() = default;
};

// The per-user chat settings of the chat windows.
struct ITalkpaneSetting : IUnknown {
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

// The group card query: no module serves it yet, so the look-up normally fails.
struct IGroupFingerQuery : IUnknown {
  static constexpr IID iid = "{A81C56FD-A4DD-493E-B3B6-AB67F72C1BED}"_guid;
  // 0 or more: accepted; the sink later hears (-2 and the card, or a failure, group id, reply).
  virtual HRESULT QueryGroupFinger(DWORD groupId, LONG kind, IKeyedSinkBase* sink) = 0;

 protected:
  ~IGroupFingerQuery() = default;
};

}  // namespace sundrix::neighbours
