// What the one-to-one picture transfer uses of the peer long connections: the manager that
// makes them, one connection, its settings, its call-backs and a peer's request for one.
// Declared up to the operations used, in a namespace of their own.
#pragma once

#include "port/com.h"

struct IBaseData;

namespace peerway {

struct ZV_INTERFACE ILongConnectionSink : IUnknown {
  static constexpr IID iid = "{24BF4F39-E66A-4F34-BF2C-6429469810C8}"_guid;
  virtual HRESULT OnData(DWORD first, DWORD second, const BYTE* buffer, DWORD size) = 0;
  // Event 1: the connection is established.
  virtual HRESULT OnEvent(DWORD argument, DWORD event, DWORD extra) = 0;
  virtual HRESULT OnReserved3() = 0;
  virtual HRESULT OnReserved4() = 0;

 protected:
  ~ILongConnectionSink() = default;
};
inline constexpr DWORD kLongConnectionEstablishedEvent = 1;

struct ZV_INTERFACE ILongConnectionConfig : IUnknown {
  static constexpr IID iid = "{0D4E8C0A-61A5-4E0B-9F5B-7A1C2E3D4F51}"_guid;
  virtual HRESULT SetAppGuid(REFGUID app) = 0;
  virtual HRESULT SetApplyType(WORD type) = 0;
  virtual HRESULT SetTargetUin(DWORD uin) = 0;
  virtual HRESULT GetTargetUin(DWORD* uin) = 0;
  virtual HRESULT SetManualConnect(BOOL manual) = 0;
  virtual HRESULT SetRealtimePreference(BOOL realtime) = 0;

 protected:
  ~ILongConnectionConfig() = default;
};

struct ZV_INTERFACE ILongConnection : IUnknown {
  static constexpr IID iid = "{D2C9878A-E643-4155-8F26-E6F790664392}"_guid;
  virtual HRESULT AddSink(ILongConnectionSink* sink) = 0;
  virtual HRESULT RemoveSink(ILongConnectionSink* sink) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetConfig(ILongConnectionConfig** config) = 0;
  // 0 to 3 while the connection is being made, 4 established.
  virtual HRESULT GetState(DWORD* state) = 0;
  virtual HRESULT RequestHandShake(DWORD reserved, IBaseData* request) = 0;
  virtual HRESULT AcceptHandShake(DWORD reserved, DWORD reserved2) = 0;
  virtual HRESULT SendData(IBaseData* settings, const BYTE* buffer, DWORD size) = 0;

 protected:
  ~ILongConnection() = default;
};
inline constexpr DWORD kLongConnectionEstablished = 4;

struct ZV_INTERFACE ILongConnectionMgr : IUnknown {
  static constexpr IID iid = "{5DDE5292-46FA-45C1-B4D8-BA74735E35FF}"_guid;
  // Session id 0 makes a new session; another takes the session of an incoming request.
  virtual HRESULT CreateLongConnection(DWORD reserved, ILongConnection** connection, DWORD reserved2,
                                       DWORD session) = 0;

 protected:
  ~ILongConnectionMgr() = default;
};

// A peer asks for a long connection of an application.
struct ZV_INTERFACE ILongCnnRequestSink : IUnknown {
  static constexpr IID iid = "{8ABC4C94-C172-480F-8BB3-922532C83B28}"_guid;
  virtual HRESULT OnLongCnnRequest(REFGUID app, DWORD session, DWORD initiator, IBaseData* request) = 0;

 protected:
  ~ILongCnnRequestSink() = default;
};

}  // namespace peerway
