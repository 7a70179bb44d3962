// The audio client of a lecture room: logs in to the room's audio server, sends the encoded
// voice and music, and takes the server's pushes and connection breaks from the push data
// manager. Its events go to IAudioCenterEventSink (im_center.h).
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IProtocolParseBase;
struct ICSReplySink;

inline constexpr CLSID CLSID_CAudioCenter = "{E82E3A13-FF6E-47E3-B1F0-FC0597264790}"_guid;

struct ZV_INTERFACE IAudioCenter : IDispatch {
  static constexpr IID iid = "{32EEF0A8-C9A5-414D-8285-10E2A8EE5675}"_guid;
  virtual HRESULT Reserved(LONG first, LONG second) = 0;
  virtual HRESULT LoginSrv() = 0;
  virtual HRESULT SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) = 0;
  virtual HRESULT ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) = 0;
  virtual HRESULT DisConnect() = 0;
  // `length` at most 65,535; content types 1, 250, 251 and 255.
  virtual HRESULT SendAudioData(const BYTE* data, DWORD length, BYTE contentType, DWORD seq, DWORD time) = 0;
  virtual HRESULT SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) = 0;
  virtual HRESULT RaiseNetbroken(LONG error) = 0;
  virtual HRESULT OnRecvPacket(WORD command, IBaseData* push, LONG reserved1, LONG reserved2) = 0;
  virtual HRESULT PushAudioFrame(const BYTE* data, DWORD length) = 0;
  virtual HRESULT ReleaseDeviceMgr() = 0;

 protected:
  ~IAudioCenter() = default;
};
