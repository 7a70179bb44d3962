// One-to-one and temporary chat sessions: the session managers the chat windows look up,
// the send-result call-back, the handlers that receive incoming messages and the events of
// the one-to-one picture transfer.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMMsgPack;

inline constexpr CLSID CLSID_CBuddySessionMgr = "{E46CF959-3895-4E78-9152-EBF6C10D70EB}"_guid;
inline constexpr CLSID CLSID_CBuddySession = "{6376D1DF-EC71-4F12-ACF4-32031597475B}"_guid;
inline constexpr CLSID CLSID_CTempSessionMgr = "{A3B990D5-8271-40D9-BAC7-557258FDEFB6}"_guid;
inline constexpr CLSID CLSID_CTempSession = "{1D11A31D-4AE0-4821-879D-F9555B9A11FD}"_guid;

// The outcome of one send: -2 sent, -3 not sent, -4 refused by the server (data holds
// "@CallbackResult_dwRetCode" and "@CallbackResult_strFailPrompt"), -5 no reply in time.
struct ZV_INTERFACE ISendResultSink : IUnknown {
  static constexpr IID iid = "{2D7F5A10-8C3E-4B69-A1D4-7E0B93C6F258}"_guid;
  virtual HRESULT OnSendResult(LONG result, IIMMsgPack* pack, IBaseData* data) = 0;

 protected:
  ~ISendResultSink() = default;
};

// The common interface of the chat sessions; a kind of session answers E_NOTIMPL for the
// operations it does not use.
struct ZV_INTERFACE ISession : IUnknown {
  static constexpr IID iid = "{3990FDC9-4620-43B3-981C-4B2850135D3B}"_guid;
  // S_OK when the request went out; the outcome reaches the sink once, later.
  virtual HRESULT SendMsg(IIMMsgPack* pack, ISendResultSink* sink) = 0;
  // Pending sends of this sink report to nobody from now on.
  virtual HRESULT RemoveSendSink(ISendResultSink* sink) = 0;
  virtual HRESULT SetId(DWORD id) = 0;
  virtual HRESULT OnRecvMsg(IBaseData* push, DWORD pushCode) = 0;
  virtual HRESULT OnPicturesReady(IBaseData* message) = 0;
  virtual HRESULT SendPrepared(IBaseData* record) = 0;

 protected:
  ~ISession() = default;
};

struct ZV_INTERFACE IBuddySessionMgr : IUnknown {
  static constexpr IID iid = "{5E9936D2-2014-4097-ADC9-AD37093B05AA}"_guid;
  // The peer's session (made on first use).
  virtual HRESULT GetSession(DWORD uin, ISession** session) = 0;

 protected:
  ~IBuddySessionMgr() = default;
};

struct ZV_INTERFACE IGroupSessionMgr : IUnknown {
  static constexpr IID iid = "{1A783AD1-125C-4676-B25A-2A1ACBEDEA9B}"_guid;
  // The group's session (made on first use).
  virtual HRESULT GetSession(DWORD group, ISession** session) = 0;
  virtual HRESULT RemoveSession(DWORD group) = 0;

 protected:
  ~IGroupSessionMgr() = default;
};

struct ZV_INTERFACE IDiscussSessionMgr : IUnknown {
  static constexpr IID iid = "{79080D20-202E-43AA-904F-12C848044613}"_guid;
  // The discussion's session; a failure when it has none.
  virtual HRESULT GetSession(DWORD discussion, ISession** session) = 0;

 protected:
  ~IDiscussSessionMgr() = default;
};

// A one-to-one chat with a user reached through a shared group or discussion (the root).
struct ZV_INTERFACE ITempSession : IUnknown {
  static constexpr IID iid = "{A9D3D027-886B-46D0-8686-7C27DF02D7C9}"_guid;
  // The stored session record ("dwToUin", "dwRootUin", "cSessionType"); 1 with a manager.
  virtual HRESULT GetSessionInfo(IBaseData** info) = 0;
  virtual HRESULT Reserved2() = 0;
  // 7 when the session is valid, else 0.
  virtual HRESULT GetSessionState(LONG* state) = 0;
  virtual HRESULT SendMsg(IIMMsgPack* pack, DWORD reserved, ISendResultSink* sink) = 0;
  virtual HRESULT RemoveSendSink(ISendResultSink* sink) = 0;
  virtual HRESULT Reserved6() = 0;

 protected:
  ~ITempSession() = default;
};
inline constexpr LONG kTempSessionValid = 7;

// Session types of "cSessionType" (on the wire "cRelationType").
namespace TempSessionType {
inline constexpr BYTE kNone = 0;
inline constexpr BYTE kGroup = 1;
inline constexpr BYTE kDiscussion = 2;
}  // namespace TempSessionType

struct ZV_INTERFACE ITempSessionMgr : IUnknown {
  static constexpr IID iid = "{A73D5136-7BCF-4BAC-8E8A-548EA736C6F8}"_guid;
  // The session for the information's "dwToUin" (made when valid); E_FAIL when invalid.
  virtual HRESULT GetSession(IBaseData* info, ITempSession** session) = 0;
  // Refuse (non-zero) or accept temporary messages; kept in the user's registry.
  virtual HRESULT SetRefuseMsg(DWORD refuse) = 0;
  virtual HRESULT GetRefuseMsg(DWORD* refuse) = 0;

 protected:
  ~ITempSessionMgr() = default;
};

// Handlers of received one-to-one messages (the message agent).
struct ZV_INTERFACE IBuddyMsgExtension : IUnknown {
  static constexpr IID iid = "{4C0488EE-F7D5-438D-9109-4D5E9500AED5}"_guid;
  virtual HRESULT OnBuddyMsg(DWORD peer, DWORD time, IIMMsgPack* pack) = 0;

 protected:
  ~IBuddyMsgExtension() = default;
};

// Handlers of received temporary-session messages and of re-rooted sessions.
struct ZV_INTERFACE ITempMsgExtension : IUnknown {
  static constexpr IID iid = "{CF224D55-664B-471E-8D76-2BB1D32AD546}"_guid;
  virtual HRESULT OnTempMsg(DWORD peer, DWORD time, IIMMsgPack* pack, IBaseData* push) = 0;
  virtual HRESULT OnSessionChanged(DWORD peer, ITempSession* session) = 0;

 protected:
  ~ITempMsgExtension() = default;
};

// Picture states of IC2CImageStatusSink entries ("cImageStatus").
namespace C2CImageStatus {
inline constexpr BYTE kDelayed = 1;
inline constexpr BYTE kDone = 2;
inline constexpr BYTE kFailed = 3;
}  // namespace C2CImageStatus

// Progress of the pictures of one-to-one messages: entries hold "guid", "cImageStatus" and,
// when done, "strSaveFileName".
struct ZV_INTERFACE IC2CImageStatusSink : IUnknown {
  static constexpr IID iid = "{B8AED21B-CC14-4F5D-AC26-5D1C4BB8FF74}"_guid;
  virtual HRESULT OnImageStatus(DWORD peer, IBaseArray* entries) = 0;

 protected:
  ~IC2CImageStatusSink() = default;
};

// The one-to-one picture transfer.
struct ZV_INTERFACE IC2CImageTransferMgr : IUnknown {
  static constexpr IID iid = "{CD4F4F21-39E5-4E89-86FC-0A6201160A05}"_guid;
  // `guids` receives the GUIDs of the pictures still to come; `allPictures` is set when every
  // part is a picture, `refused` when the pictures are withheld for privacy.
  virtual HRESULT ReceiveImages(DWORD peer, IIMMsgPack* pack, DWORD time, IBaseArray* guids, BOOL* allPictures,
                                BOOL* refused) = 0;
  virtual HRESULT SendImages(DWORD peer, IIMMsgPack* pack) = 0;

 protected:
  ~IC2CImageTransferMgr() = default;
};
