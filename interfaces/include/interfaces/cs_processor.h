// The client-server side of NetWork as the rest of the system sees it: the connection
// manager makes channels and processors; a processor owns one channel to one server, numbers,
// codes and sends requests (ICSSender), matches replies to them, drops repeated packets and
// hands server pushes to its event sink. Everything runs on the main thread.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IProtocolParseBase;
struct IIMChannel;

// The requester's side of one request: exactly one of the two follows a request sent with
// the wait flag, unless the requester cancels it. Results are ignored.
struct ZV_INTERFACE ICSReplySink : IUnknown {
  static constexpr IID iid = "{FB5B41B8-E2C2-4239-98B6-98ECD5C009D3}"_guid;
  // `reply` holds the decoded body plus "wCsCmdNo:", "wSubCmdNo:", "wCsSenderSeq",
  // "dwFromUin" and "dwToUin" of the reply packet.
  virtual HRESULT OnReply(IBaseData* reply, IBaseData* request) = 0;
  virtual HRESULT OnTimeOut(IBaseData* request) = 0;

 protected:
  ~ICSReplySink() = default;
};

// The event sink of a processor: server pushes and the channel's connection events.
struct ZV_INTERFACE ICSProcessorSink : IUnknown {
  static constexpr IID iid = "{7B0D55A9-9FFD-4942-8501-6D078E179910}"_guid;
  // `push` holds the body as "bufBodyBuf" and the five header keys. The processor releases
  // whatever the sink leaves in the two out pointers.
  virtual HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) = 0;
  virtual HRESULT OnConnect(LONG error) = 0;
  virtual HRESULT OnClose(LONG error) = 0;

 protected:
  ~ICSProcessorSink() = default;
};

// The client-server command sender.
struct ZV_INTERFACE ICSSender : IUnknown {
  static constexpr IID iid = "{67526379-C303-44C1-81E4-E5E5FEB9DD4D}"_guid;
  // Reads "wCsCmdNo:" and "wSubCmdNo:" (required), "bCsCmdNoCyrpt", "dwToUin",
  // "CsCmdDecryptKeyArray", "CS_cPacketPerTime", "CS_cRetryLimit", "CS_dwRetryInterval" and
  // "bufCsCmdCryptKey". S_OK when sent; S_FALSE when this request object is already waiting;
  // E_INVALIDARG without a coder or the command keys; E_FAIL when not started or unsendable.
  virtual HRESULT SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) = 0;
  // Drops the waiting requests of `sink` / of `request`; nobody is told.
  virtual HRESULT CancelBySink(ICSReplySink* sink) = 0;
  virtual HRESULT CancelByRequest(IBaseData* request) = 0;

 protected:
  ~ICSSender() = default;
};

// Connection types of SetServer and GetConnectType.
inline constexpr LONG kConnectUdp = 1;
inline constexpr LONG kConnectTcp = 2;

struct ZV_INTERFACE IIMCSProcessorForLogin : IDispatch {
  static constexpr IID iid = "{4A9800B6-3E5D-4D6F-B70F-6C9D212E85F5}"_guid;
  virtual HRESULT SetServer(BSTR address, LONG port, LONG type) = 0;
  // Opens a channel to the server; E_FAIL when one is held or no server is set.
  virtual HRESULT Start() = 0;
  // Times out every waiting request and lets go of the channel.
  virtual HRESULT Stop() = 0;
  // Takes over an open channel of another processor.
  virtual HRESULT AttachChannel(IIMChannel* channel) = 0;
  // Hands the channel out (one reference for the caller); waiting requests stay.
  virtual HRESULT DetachChannel(IIMChannel** channel) = 0;
  virtual HRESULT SetEventSink(ICSProcessorSink* sink) = 0;
  // Session settings for the codec ("buf16SessionKey", "dwUin", "cMainVer", "cSubVer",
  // "cSourceType") and "SC_bNoCrypt" (pushes are not deciphered).
  virtual HRESULT SetOption(IBaseData* options) = 0;
  virtual HRESULT GetConnectType(LONG* type) = 0;
  // Drops every waiting request without telling anybody.
  virtual HRESULT ClearPending() = 0;

 protected:
  ~IIMCSProcessorForLogin() = default;
};

struct ZV_INTERFACE IIMConnectionMgr : IDispatch {
  static constexpr IID iid = "{2A705220-BCD4-43AC-872D-3AF147961690}"_guid;
  virtual HRESULT CreateCSProcessor(IIMCSProcessorForLogin** processor) = 0;
  // Type 0 UDP, 1 TCP; other types E_NOTIMPL.
  virtual HRESULT CreateChannel(LONG type, IIMChannel** channel) = 0;

 protected:
  ~IIMConnectionMgr() = default;
};

inline constexpr CLSID CLSID_CIMConnectionMgr = "{0D0EC187-F835-4BCD-BC1A-D0B93067EA63}"_guid;
inline constexpr CLSID CLSID_CIMCSProcessorForLogin = "{40D1E057-95F3-4332-A2DA-DED71BA14874}"_guid;
