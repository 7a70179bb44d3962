// What the push receiver and the IM centre tell each other about the session's connection.
#pragma once

#include "port/com.h"

// Told by the push receiver when the session's connection has closed: nothing more can come
// over it, so the loss is checked at once instead of at the next keep-alive.
struct ZV_INTERFACE ISessionConnectionSink : IUnknown {
  static constexpr IID iid = "{A72E8A9F-E8F3-4CDF-8435-3A0A2623E6F4}"_guid;
  virtual HRESULT OnSessionClosed() = 0;

 protected:
  ~ISessionConnectionSink() = default;
};

// Told by the IM centre when a new connection has become the session's. A push repeats only
// over the connection it came on: a server may number each connection's pushes afresh, or
// start counting again after a restart, so numbers seen before say nothing about new pushes.
struct ZV_INTERFACE ISessionPushConnection : IUnknown {
  static constexpr IID iid = "{3D0B7C52-91E4-4F8A-B6D3-5E2A8C1F07B9}"_guid;
  virtual HRESULT OnNewConnection() = 0;

 protected:
  ~ISessionPushConnection() = default;
};
