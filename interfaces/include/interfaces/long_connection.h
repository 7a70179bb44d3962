// Peer long connections: the manager that makes them, one connection with its phase-checked
// operations, the call-backs of its users, and the handler an application registers for a
// peer's requests. Peerway serves them; Kernel's picture transfer and the file transfer use
// them.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ILongConnectionConfig;

inline constexpr CLSID CLSID_CLongConnectionMgr = "{7E904031-774F-4023-921C-BE79C18FF4A4}"_guid;
inline constexpr CLSID CLSID_CLongConnection = "{7B95EF41-C252-4D71-BE87-DE90AE82D102}"_guid;

// `GetState` values.
namespace LongCnnState {
inline constexpr DWORD kIdle = 0;
inline constexpr DWORD kRequesting = 1;
inline constexpr DWORD kHandShaken = 2;
inline constexpr DWORD kConnecting = 3;
inline constexpr DWORD kConnected = 4;
inline constexpr DWORD kBroken = 5;
inline constexpr DWORD kClosed = 6;
}  // namespace LongCnnState

// `ILongConnectionSink::OnConnectionClosed` reasons.
namespace LongCnnCloseReason {
inline constexpr DWORD kOther = 0;
inline constexpr DWORD kConnectorsFailed = 1;  // the peer was sent a cancel of type 3
inline constexpr DWORD kChannelLost = 2;
}  // namespace LongCnnCloseReason

// `ILongConnectionSink::OnConnectionEvent` codes. Connected and switched carry "nProtocolType",
// "nNetType", "wConnectionType" and "nConnectionKind".
namespace LongCnnEvent {
inline constexpr DWORD kConnected = 1;
inline constexpr DWORD kSendReady = 2;
inline constexpr DWORD kSwitched = 3;
inline constexpr DWORD kBroken = 4;
}  // namespace LongCnnEvent

// `ILongConnectionSink::OnHandShakeEvent` codes.
namespace LongCnnHandShakeEvent {
inline constexpr DWORD kRequestSent = 0;
inline constexpr DWORD kRequestFailed = 1;  // "dwHandShakeReplyCode" non-zero: refused by the server
inline constexpr DWORD kRequestNotSent = 2;
inline constexpr DWORD kCancelSent = 3;
inline constexpr DWORD kAccepted = 5;  // data: the peer's context data
inline constexpr DWORD kRefused = 6;   // the peer's refusal ("bufRefuseSeason") or our own
inline constexpr DWORD kAcceptSent = 7;
inline constexpr DWORD kAcceptNotDelivered = 8;  // Accept or Refuse may be called again
inline constexpr DWORD kCancelledByPeer = 12;    // "wCancelType" 3: the peer's connectors timed out
}  // namespace LongCnnHandShakeEvent

// "wApplyType_LONGCNN_APP_CFG" values of the callers.
namespace LongCnnApplyType {
inline constexpr WORD kFileTransfer = 2000;
inline constexpr WORD kPictureTransfer = 4002;
}  // namespace LongCnnApplyType

struct ILongConnection;

// What the users of a connection implement; return values are ignored.
struct ZV_INTERFACE ILongConnectionSink : IUnknown {
  static constexpr IID iid = "{24BF4F39-E66A-4F34-BF2C-6429469810C8}"_guid;
  virtual HRESULT OnConnectionClosed(ILongConnection* connection, DWORD reason) = 0;
  // header: "dwFromUin", "wCmd", "wSeq", "cSubCmd".
  virtual HRESULT OnRecvData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length) = 0;
  virtual HRESULT OnConnectionEvent(ILongConnection* connection, DWORD event, IBaseData* info) = 0;
  virtual HRESULT OnHandShakeEvent(ILongConnection* connection, DWORD event, IBaseData* info) = 0;

 protected:
  ~ILongConnectionSink() = default;
};

// One session with one peer for one application. Operations the current phase does not allow
// answer E_ACCESSDENIED and change nothing.
struct ZV_INTERFACE ILongConnection : IUnknown {
  static constexpr IID iid = "{D2C9878A-E643-4155-8F26-E6F790664392}"_guid;
  virtual HRESULT Advise(ILongConnectionSink* sink) = 0;
  virtual HRESULT Unadvise(ILongConnectionSink* sink) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetConfig(ILongConnectionConfig** config) = 0;
  virtual HRESULT GetState(DWORD* state) = 0;
  // The requesting side's start; request may be null.
  virtual HRESULT Connect(DWORD reserved, IBaseData* request) = 0;
  // Sends "wCancelType" (1 when absent) to the peer.
  virtual HRESULT Cancel(IBaseData* cancelInfo) = 0;
  virtual HRESULT Accept(DWORD reserved, IBaseData* acceptData) = 0;
  // "bufRefuseSeason" travels to the peer.
  virtual HRESULT Refuse(IBaseData* refuseInfo) = 0;
  // For a connection configured with "bManualConnect_LONGCNN_SES_CFG", after the handshake.
  virtual HRESULT StartManualConnect() = 0;
  // sendInfo holds the "..._SendInfo" keys (see peer_channel.h).
  virtual HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) = 0;
  virtual HRESULT Reserved(DWORD value) = 0;
  virtual HRESULT SwitchConnector(WORD connectionType, DWORD reserved) = 0;

 protected:
  ~ILongConnection() = default;
};

// The shared service that makes long connections.
struct ZV_INTERFACE ILongConnectionMgr : IUnknown {
  static constexpr IID iid = "{5DDE5292-46FA-45C1-B4D8-BA74735E35FF}"_guid;
  // mode 0: every call from the main thread; 1: `Send` also from other threads. Session id 0
  // makes a new outgoing connection; another adopts the parked request of that session.
  virtual HRESULT CreateLongConnection(DWORD mode, ILongConnection** connection, DWORD reserved, DWORD sessionId) = 0;

 protected:
  ~ILongConnectionMgr() = default;
};

// What an application registers under the extension point of this identifier to hear of a
// peer's request; it adopts the request by creating the session's connection during the call.
struct ZV_INTERFACE ILongCnnRequestHandler : IUnknown {
  static constexpr IID iid = "{8ABC4C94-C172-480F-8BB3-922532C83B28}"_guid;
  virtual HRESULT OnLongCnnRequest(const GUID* application, DWORD sessionId, DWORD requesterUin,
                                   IBaseData* context) = 0;

 protected:
  ~ILongCnnRequestHandler() = default;
};
using ILongCnnRequestSink = ILongCnnRequestHandler;
