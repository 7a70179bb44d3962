// The video client of a lecture room: logs in to the room's video server, sends the teacher's
// images in pieces, puts received pieces together again and hands complete images to the
// virtual camera manager. Its events go to every sink registered under IVideoEventSink.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IProtocolParseBase;
struct ICSReplySink;

inline constexpr CLSID CLSID_CVideoCenter = "{CB29057E-2C73-4CE6-AE09-7950CF2F4A1A}"_guid;

struct ZV_INTERFACE IVideoCenter : IDispatch {
  static constexpr IID iid = "{607B62F1-4A73-4AD4-8DD9-207184487C29}"_guid;
  virtual HRESULT Reserved(LONG first, LONG second) = 0;
  virtual HRESULT LoginSrv() = 0;
  virtual HRESULT SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) = 0;
  // 1 when the server address or the opening was refused, E_FAIL without NetWork.
  virtual HRESULT ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) = 0;
  virtual HRESULT DisConnect() = 0;
  virtual HRESULT SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) = 0;
  virtual HRESULT RaiseNetbroken(LONG error) = 0;
  virtual HRESULT OnRecvPacket(WORD command, IBaseData* push, LONG reserved1, LONG reserved2) = 0;
  // Queues a copy of an image of at most 512,000 bytes; the newest 11 wait.
  virtual HRESULT PushImage(const BYTE* data, DWORD length) = 0;
  virtual HRESULT ClearImages() = 0;

 protected:
  ~IVideoCenter() = default;
};

// Events of the video client, to every sink registered under this identifier.
struct ZV_INTERFACE IVideoEventSink : IUnknown {
  static constexpr IID iid = "{4AADC907-724F-4506-8DFD-339648CA5306}"_guid;
  virtual HRESULT OnVideoEvent(LONG event) = 0;  // 3

 protected:
  ~IVideoEventSink() = default;
};

// A login succeeded that was not a reconnection (or was the first since the client was made).
inline constexpr LONG kVideoEventLoggedIn = 7;
// A login to the video server failed.
inline constexpr LONG kVideoEventLoginFailed = 8;
// The connection is given up: no reconnection attempt is left.
inline constexpr LONG kVideoEventGivenUp = 9;
