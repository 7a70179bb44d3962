// The host resolver service: host names to IPv4 addresses on a worker thread, results on
// the main thread, and a cache of every host resolved.
#pragma once

#include "port/com.h"

struct IBuffer;

inline constexpr CLSID CLSID_CHostResolver = "{187969D3-A901-49FB-A575-1C3CF79B231F}"_guid;

// Implemented by the callers of Resolve.
struct ZV_INTERFACE IHostResolverSink : IUnknown {
  static constexpr IID iid = "{10E6F166-4078-4757-840C-4A5FAC80EB01}"_guid;
  // host: UTF-16 host name; service: the caller's port text; result 0 resolved, 1 failed,
  // 3 timed out or gave up; address: UTF-16 dotted text (null unless resolved); port in host
  // order. The result is ignored.
  virtual HRESULT OnResolveResult(IBuffer* host, IBuffer* service, LONG result, IBuffer* address, WORD port,
                                  DWORD cookie) = 0;

 protected:
  ~IHostResolverSink() = default;
};

struct ZV_INTERFACE IHostResolver : IDispatch {
  static constexpr IID iid = "{D3F24B2D-D797-49B6-8940-FA319164C84C}"_guid;
  // host: UTF-16 host name; service: the port as 8-bit decimal text. S_OK when queued (one
  // lookup serves every caller of the same host and service until it is delivered).
  virtual HRESULT Resolve(IBuffer* host, IBuffer* service, IHostResolverSink* sink, DWORD* cookie) = 0;
  // The sink hears nothing more of that request; its other sinks still do.
  virtual HRESULT CancelResolve(IHostResolverSink* sink, DWORD cookie) = 0;
  // The cached UTF-16 dotted address of a host (compared byte for byte); E_FAIL when the host
  // was never resolved.
  virtual HRESULT GetCachedAddress(IBuffer* host, IBuffer** address) = 0;

 protected:
  ~IHostResolver() = default;
};
