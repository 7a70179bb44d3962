// Channels: one connection to one server that carries whole client-server packets without
// looking into them, over UDP (CUDPChannel) or TCP (CTCPChannel). Every packet goes through
// a reliable sender: it has a cookie, is repeated until deleted or timed out, and a time-out
// is reported per cookie. Channels run on the main thread.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

// Kinds reported by GetChannelInfo; the same numbers select the kind in CreateChannel.
inline constexpr LONG kChannelUdp = 0;
inline constexpr LONG kChannelTcp = 1;

// Events of a channel. Results are ignored.
struct ZV_INTERFACE IIMChannelSink : IUnknown {
  static constexpr IID iid = "{D4A92B55-30B9-48A4-8791-925C5CE3AD25}"_guid;
  // One received packet; `error` null means success. Set *handled to stop the walk.
  virtual HRESULT OnRecv(LPCWSTR error, LPCWSTR address, UINT port, LONG length, const BYTE* data, BOOL* handled) = 0;
  virtual HRESULT OnSendTimeOut(DWORD cookie, BOOL* handled) = 0;
  // 0 connected, 1 failed.
  virtual HRESULT OnConnect(LONG error) = 0;
  virtual HRESULT OnClose(LONG error) = 0;

 protected:
  ~IIMChannelSink() = default;
};

struct ZV_INTERFACE IIMChannel : IDispatch {
  static constexpr IID iid = "{D8F9F7DC-BE28-402D-B08E-27ECA4B20A0E}"_guid;
  // E_INVALIDARG for a null out pointer; the address is a new BSTR.
  virtual HRESULT GetChannelInfo(LONG* kind, BSTR* address, WORD* port) = 0;
  // UDP: new destination, queued packets dropped. TCP: E_NOTIMPL.
  virtual HRESULT SetServerAddr(BSTR address, WORD port) = 0;
  virtual HRESULT Open(BSTR address, WORD port, IBaseData* options) = 0;
  // *cookie: 0 asks for a new cookie, which is returned there.
  virtual HRESULT SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) = 0;
  // S_OK when the cookie was queued, else E_INVALIDARG.
  virtual HRESULT DeletePacket(DWORD cookie) = 0;
  // Reports every queued packet as timed out.
  virtual HRESULT TimeOutAllPackets() = 0;
  virtual HRESULT AddSink(IIMChannelSink* sink) = 0;
  virtual HRESULT RemoveSink(IIMChannelSink* sink) = 0;

 protected:
  ~IIMChannel() = default;
};

inline constexpr CLSID CLSID_CUDPChannel = "{9DC5E27D-47B5-4DCA-B5F3-696446BE3E36}"_guid;
inline constexpr CLSID CLSID_CTCPChannel = "{F2F2418C-C2F5-47D9-8625-3E647DCA0718}"_guid;
