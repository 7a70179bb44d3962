// The per-user chat settings of the chat windows, as every module that reads them calls them
// (their owner's slot order), and the event they fire when the send key changes.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct CHARFORMAT2W;  // the rich-edit character format (kernel/messages/msg_util.h)

struct ZV_INTERFACE ITalkpaneSetting : IUnknown {
  static constexpr IID iid = "{B453F4F0-459F-4C48-AEE4-2870559F0CE1}"_guid;
  virtual HRESULT GetSendMsgByEnter(BOOL* on) = 0;  // 3
  // Also tells every ISendModeEvt sink the new value.
  virtual HRESULT SetSendMsgByEnter(BOOL on) = 0;   // 4
  virtual HRESULT GetCloseAfterSend(BOOL* on) = 0;  // 5
  virtual HRESULT SetCloseAfterSend(BOOL on) = 0;   // 6
  // The window rectangle stored for the key; E_FAIL (and a zeroed rectangle) without one.
  virtual HRESULT GetFramePosition(DWORD uin, RECT* rect) = 0;  // 7
  virtual HRESULT SetFramePosition(DWORD uin, RECT rect) = 0;   // 8
  // The input font of the Uin; a Uin without one gets the default, which is then stored.
  virtual HRESULT GetCharFormat(DWORD uin, CHARFORMAT2W* format) = 0;  // 9
  // Changes a stored input font only; a Uin never read keeps none.
  virtual HRESULT SetCharFormat(DWORD uin, const CHARFORMAT2W& format) = 0;                // 10
  virtual HRESULT GetSendFileCfg(DWORD uin, BOOL* save, DWORD* degree, BSTR* folder) = 0;  // 11
  virtual HRESULT SetSendFileCfg(DWORD uin, BOOL save, DWORD degree, BSTR folder) = 0;     // 12
  // The own user's file-receive safety degree and folder.
  virtual HRESULT SetSafeDegree(DWORD degree) = 0;    // 13
  virtual HRESULT GetSafeDegree(DWORD* degree) = 0;   // 14
  virtual HRESULT GetRecvFilePath(BSTR* folder) = 0;  // 15
  virtual HRESULT SetRecvFilePath(BSTR folder) = 0;   // 16
  // The shielded entries kept for the Uin; E_FAIL without a record.
  virtual HRESULT GetShieldBuddy(DWORD uin, IBaseArray** entries) = 0;  // 17
  virtual HRESULT AddShieldBuddy(DWORD uin, IBaseData* entry) = 0;      // 18
  virtual HRESULT GetTempBlackList(DWORD uin, IBaseArray** list) = 0;   // 19
  // Also tells every IChatSessionEvt sink (uin, 8).
  virtual HRESULT SetTempBlackList(DWORD uin, IBaseArray* list) = 0;  // 20
  // Found when an entry of "AllUserTempBlack"'s "OneBlackList" has that "dwTempID"; index -1
  // when not found.
  virtual HRESULT IsInTempBlackList(DWORD uin, BOOL* found, LONG* index) = 0;  // 21
  virtual HRESULT GetAutoShow(BOOL* on) = 0;                                   // 22
  virtual HRESULT SetAutoShow(BOOL on) = 0;                                    // 23
  virtual HRESULT GetShowSidebar(BOOL* on) = 0;                                // 24
  virtual HRESULT SetShowSidebar(BOOL on) = 0;                                 // 25
  // Whether typed face shortcuts become faces.
  virtual HRESULT GetFaceCfg(BOOL* on) = 0;  // 26
  virtual HRESULT SetFaceCfg(BOOL on) = 0;   // 27

 protected:
  ~ITalkpaneSetting() = default;
};

// Sinks registered under this identifier hear every change of the send key.
struct ZV_INTERFACE ISendModeEvt : IUnknown {
  static constexpr IID iid = "{428B858C-1C36-438B-9162-93CF0689FE72}"_guid;
  virtual HRESULT OnSendModeEvt(BOOL sendMsgByEnter) = 0;  // 3

 protected:
  ~ISendModeEvt() = default;
};
