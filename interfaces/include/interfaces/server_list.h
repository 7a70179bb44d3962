// Lists of the platform's further servers (peer relays, group picture servers, stock servers),
// asked of a balance server with command 21 per server type. CServerListMgr keeps the latest
// answer per type; CMiscSvrListMgr passes each answer on without keeping it.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IKeyedCallbackSink;

inline constexpr CLSID CLSID_CServerListMgr = "{0F1B63A0-3C37-4992-A4BC-B5EC7797B25D}"_guid;
inline constexpr CLSID CLSID_CMiscSvrListMgr = "{BA1E1976-6B80-4a3a-833C-1415C1266FD4}"_guid;

// Records hold "cNetType" (byte), "dwServerIp" (dword: the address bytes as they came on the
// wire, first octet in the lowest byte, as UtilNetWorkHelper::IPToString reads it),
// "wServerPort" (word) and "wServerNetWorkType" (a byte despite its name).
struct ZV_INTERFACE IServerListMgr : IDispatch {
  static constexpr IID iid = "{71D55675-2D79-41E7-B46E-08F8D0A49144}"_guid;
  // A copy of the held list; 0x80070490 when no list of that type is held.
  virtual HRESULT GetServerList(BYTE type, IBaseArray** list) = 0;
  // The sink hears (code, type, null) when the answer came; read the list then. E_PENDING
  // when a request of that type is under way (the sink joins it).
  virtual HRESULT RequestServerList(BYTE type, IKeyedCallbackSink* sink) = 0;
  virtual HRESULT RemoveSink(IKeyedCallbackSink* sink) = 0;

 protected:
  ~IServerListMgr() = default;
};

struct ZV_INTERFACE IMiscSvrListMgr : IDispatch {
  static constexpr IID iid = "{F0A83802-82F4-41FA-8784-FE77292569CC}"_guid;
  // The sink hears (code, type, data holding "arrServerInfo" with "NET_TYPE", "SERVER_IP",
  // "SERVER_PORT" and "wServerNetWorkType" records).
  virtual HRESULT RequestMiscSvrList(BYTE type, IKeyedCallbackSink* sink) = 0;

 protected:
  ~IMiscSvrListMgr() = default;
};
