// The handshake of a long connection through the login server: the shared manager that makes
// smart handshakers, one smart handshaker, and the call-back its users implement.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBuffer;

inline constexpr CLSID CLSID_CHandShakeMgr = "{942E2696-BE30-4657-B403-DC268AF9F79E}"_guid;
inline constexpr CLSID CLSID_CSmartHandShaker = "{91507CD0-92BC-43E1-B34E-D97F33CC5B28}"_guid;

// `ISmartHandShakerSink::OnHandShakerEvent` codes.
namespace HandShakerEvent {
inline constexpr DWORD kRequestDelivered = 1;
inline constexpr DWORD kRequestFailed = 2;  // HandShakerKey values when the server refused
inline constexpr DWORD kReplyDelivered = 4;
inline constexpr DWORD kReplyFailed = 5;
inline constexpr DWORD kPeerAccepted = 6;  // data: the decoded reply
inline constexpr DWORD kRefusalDelivered = 7;
inline constexpr DWORD kRefusalFailed = 8;
inline constexpr DWORD kPeerRefused = 9;  // "bufwCancelReason"
inline constexpr DWORD kCancelDelivered = 10;
inline constexpr DWORD kCancelFailed = 11;
inline constexpr DWORD kCancelledByPeer = 12;  // "bufwCancelReason", "wCancelType"
}  // namespace HandShakerEvent

// What a failure event's data holds when the server refused the command (a time-out holds
// neither).
namespace HandShakerKey {
inline constexpr char16_t kSendCmdReplyCode[] = u"dwSendCmdReplyCode_HS";  // the acknowledgement's "dwRetCode"
inline constexpr char16_t kServerPrompt[] = u"strServerPrompt_HS";         // its "strRetMsg"
}  // namespace HandShakerKey

// `ISmartHandShaker::GetState` values.
namespace SmartHandShakerState {
inline constexpr DWORD kIdle = 0;
inline constexpr DWORD kRequesting = 1;
inline constexpr DWORD kRequestDelivered = 2;
inline constexpr DWORD kCancelling = 3;
inline constexpr DWORD kIncomingTaken = 4;
inline constexpr DWORD kReplying = 5;
inline constexpr DWORD kRefusing = 6;
inline constexpr DWORD kCancelDelivered = 7;
inline constexpr DWORD kCancelledByPeer = 8;
inline constexpr DWORD kAcceptedByPeer = 9;
inline constexpr DWORD kRefusedByPeer = 10;
inline constexpr DWORD kReplyDelivered = 11;
inline constexpr DWORD kRefusalDelivered = 12;
inline constexpr DWORD kIgnored = 13;
}  // namespace SmartHandShakerState

struct ZV_INTERFACE ISmartHandShakerSink : IUnknown {
  static constexpr IID iid = "{A2031567-7EA6-44B1-9E89-66588B9474A0}"_guid;
  virtual HRESULT OnHandShakerEvent(DWORD event, DWORD sessionId, IBaseData* data) = 0;

 protected:
  ~ISmartHandShakerSink() = default;
};

// One handshake, run over one or more protocol roads. Operations the state does not allow
// answer E_ACCESSDENIED.
struct ZV_INTERFACE ISmartHandShaker : IUnknown {
  static constexpr IID iid = "{1621E570-23D2-403D-8523-974A88E5BB4B}"_guid;
  virtual HRESULT AddSink(ISmartHandShakerSink* sink) = 0;
  virtual HRESULT RemoveSink(ISmartHandShakerSink* sink) = 0;
  // config: the connection's configuration data object.
  virtual HRESULT Request(IBaseData* config, IBaseData* extensions) = 0;
  // Takes over a pushed request.
  virtual HRESULT AcceptIncoming(IBuffer* body, IBaseData* pushHeader, IBaseData** request, IBaseData** context) = 0;
  // Accepts the request taken over.
  virtual HRESULT Reply(IBaseData* config, IBaseData* extensions) = 0;
  virtual HRESULT Refuse(IBaseData* reason) = 0;
  virtual HRESULT Ignore(IBaseData* unused) = 0;
  virtual HRESULT Cancel(IBaseData* reason) = 0;
  virtual HRESULT GetInfo(GUID* application, DWORD* sessionId, DWORD* peerUin, DWORD reserved) = 0;
  virtual HRESULT GetPeerUin(DWORD* peerUin) = 0;
  virtual HRESULT GetState(DWORD* state) = 0;

 protected:
  ~ISmartHandShaker() = default;
};

// The shared service that makes smart handshakers and releases those nobody uses any more.
struct ZV_INTERFACE IHandShakeMgr : IUnknown {
  static constexpr IID iid = "{E94A467B-FA9F-43D7-98D4-F23BC1F6DACE}"_guid;
  // The four values describe the push of an incoming request (all 0 for an outgoing one); they
  // are not read.
  virtual HRESULT CreateSmartHandShaker(DWORD mainVersion, DWORD subVersion, DWORD pushCommand, IBaseData* pushHeader,
                                        ISmartHandShaker** handShaker) = 0;

 protected:
  ~IHandShakeMgr() = default;
};
