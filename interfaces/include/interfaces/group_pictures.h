// Pictures of group and discussion messages: the transfer center that moves picture files to
// and from the group file servers, its call-backs, and the two picture queues that every
// group or discussion session owns (incoming messages wait for their pictures, outgoing ones
// for their uploads).
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IBuffer;

inline constexpr CLSID CLSID_CGroupPicTransferCenter = "{FBC02BFA-86D8-4D70-B28F-C529F6FB8EFB}"_guid;
inline constexpr CLSID CLSID_CGroupPicMsgRecvMgr = "{4D992F7D-6FC3-49F1-AA0E-6C1130A4EC79}"_guid;
inline constexpr CLSID CLSID_CGroupPicMsgSendMgr = "{CAAED143-18A3-4D0C-A238-B677BFF5FFD1}"_guid;

// Why a transfer ended (0 is success).
namespace GroupPicEnd {
inline constexpr LONG kSuccess = 0;
inline constexpr LONG kProtocol = 100;    // undecodable packet or refused by the server
inline constexpr LONG kConnection = 200;  // no server reachable, codec or echo failure
inline constexpr LONG kRefused = 300;     // post reply 3
inline constexpr LONG kClosed = 400;      // the server closed the transfer
inline constexpr LONG kFile = 500;        // a local file failed (or the bytes did not match)
inline constexpr LONG kTimeOut = 700;     // nothing heard for 20 s, or a request not sent whole
}  // namespace GroupPicEnd

// Group types of the transfers and owner kinds of the queues.
namespace GroupPicOwner {
inline constexpr BYTE kGroup = 1;
inline constexpr BYTE kDiscussion = 2;
}  // namespace GroupPicOwner

// Application types of uploads.
inline constexpr WORD kGroupPicAppNormal = 1000;
inline constexpr WORD kGroupPicAppCustomFace = 1100;

struct ZV_INTERFACE IGroupPicSendSink : IUnknown {
  static constexpr IID iid = "{46A98755-34D0-48D6-A224-45570FEE656B}"_guid;
  // `key` may be null.
  virtual HRESULT OnSendSuccess(DWORD cookie, DWORD fileId, DWORD serverIp, WORD serverPort, IBuffer* key) = 0;
  virtual HRESULT OnSendFail(DWORD cookie, LONG code, LPCWSTR message) = 0;

 protected:
  ~IGroupPicSendSink() = default;
};

struct ZV_INTERFACE IGroupPicGetSink : IUnknown {
  static constexpr IID iid = "{3F533B80-6360-4C27-BA8C-7A0ED456D1C4}"_guid;
  virtual HRESULT OnGetSuccess(DWORD cookie) = 0;
  virtual HRESULT OnGetFail(DWORD cookie, LONG code, LPCWSTR message) = 0;

 protected:
  ~IGroupPicGetSink() = default;
};

// The transfer center service. Success call-backs come when a transfer ends; failure
// call-backs always later, from a posted call, never inside the call that caused them.
struct ZV_INTERFACE IGroupPicTransferCenter : IUnknown {
  static constexpr IID iid = "{C397BCA5-D3A6-418A-882C-E612C8E5AF6F}"_guid;
  // Queues an upload; uploads of one group run one after another.
  virtual HRESULT SendFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path, IGroupPicSendSink* sink,
                           DWORD* cookie) = 0;
  // Queues a download into `path`; `key` holds 16 bytes (may be null). Two downloads per
  // server run at once.
  virtual HRESULT RecvFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path, DWORD fileId, DWORD serverIp,
                           WORD serverPort, const BYTE* key, IGroupPicGetSink* sink, DWORD* cookie) = 0;
  // Stops or withdraws the transfer; no call-back follows. E_FAIL for an unknown cookie.
  virtual HRESULT CancelSend(DWORD cookie) = 0;
  virtual HRESULT CancelRecv(DWORD cookie) = 0;

 protected:
  ~IGroupPicTransferCenter() = default;
};

// The send record a group or discussion session hands to its send queue and gets back
// through ISession::SendPrepared: a data object with these keys.
namespace SendRecordKey {
inline constexpr char16_t kMsgPack[] = u"pMsgPack";          // IIMMsgPack (unknown)
inline constexpr char16_t kSendSink[] = u"pSendSink";        // ISendResultSink (unknown), may be absent
inline constexpr char16_t kBody[] = u"bufMsgBody";           // mem: the encoded message body
inline constexpr char16_t kDescriptors[] = u"arrayPicInfo";  // array of picture descriptors
inline constexpr char16_t kPicUploaded[] = u"bPicUploaded";  // bool: offered to the send queue
}  // namespace SendRecordKey

// Events of the queues, raised to the group or discussion event sinks.
inline constexpr LONG kGroupPicEventReceived = 20;    // data: "guidPic", "strPicError", "bSuccess"
inline constexpr LONG kGroupPicEventSendFailed = 21;  // data: "strPicError"

struct ZV_INTERFACE IGroupPicMsgRecvMgr : IUnknown {
  static constexpr IID iid = "{265E027B-644A-46AA-BC4D-E27F128D5B8B}"_guid;
  // 1 when the message is held until ISession::OnPicturesReady, 0 when nothing is fetched.
  virtual LONG ReceiveGroupPic(IBaseData* message, IBaseArray* descriptors) = 0;
  // kind: GroupPicOwner.
  virtual HRESULT SetOwner(DWORD number, BYTE kind) = 0;

 protected:
  ~IGroupPicMsgRecvMgr() = default;
};

struct ZV_INTERFACE IGroupPicMsgSendMgr : IUnknown {
  static constexpr IID iid = "{D6F50A56-E43F-4CFD-BD30-EA1F9B0D83C2}"_guid;
  // 1 when the queue took the record (it calls ISession::SendPrepared later, or reports the
  // failure to the record's send sink); 0 when the session sends it itself.
  virtual LONG SendGroupPic(IBaseData* record, IBaseArray* descriptors) = 0;
  virtual HRESULT SetOwner(DWORD number, BYTE kind) = 0;

 protected:
  ~IGroupPicMsgSendMgr() = default;
};
