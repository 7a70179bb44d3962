// The call-back sinks with which Kernel's managers tell their callers the outcome of a
// request, and the result codes they pass.
#pragma once

#include "port/com.h"

struct IBaseData;

// Result codes of the call-back sinks.
namespace CallbackResult {
inline constexpr LONG Success = -2;
inline constexpr LONG Failed = -3;       // no usable server answer
inline constexpr LONG ServerError = -4;  // the server answered with a non-zero return code
inline constexpr LONG TimeOut = -5;
inline constexpr LONG Cancelled = -6;
}  // namespace CallbackResult

// Unkeyed call-back: (result code, result data or null).
struct ZV_INTERFACE ISinkHelper : IUnknown {
  static constexpr IID iid = "{820BC245-F961-4B28-8C62-02EB941D3288}"_guid;
  virtual HRESULT OnResult(LONG code, IBaseData* data) = 0;

 protected:
  ~ISinkHelper() = default;
};

// The shape shared by the keyed call-backs: (result code, request key, result data or null).
// It has no identifier of its own; callers hand in one of the three interfaces below.
struct ZV_INTERFACE IKeyedSinkBase : IUnknown {
  virtual HRESULT OnResult(LONG code, DWORD key, IBaseData* data) = 0;

 protected:
  ~IKeyedSinkBase() = default;
};

struct ZV_INTERFACE IKeyedCallbackSink : IKeyedSinkBase {
  static constexpr IID iid = "{27C9B1D6-AEB0-4821-B6A8-98AAE4548ED2}"_guid;

 protected:
  ~IKeyedCallbackSink() = default;
};

struct ZV_INTERFACE IKeyedCallbackSink2 : IKeyedSinkBase {
  static constexpr IID iid = "{74B81344-9E13-44A0-8C63-18A52DD9EA77}"_guid;

 protected:
  ~IKeyedCallbackSink2() = default;
};

struct ZV_INTERFACE IKeyedCallbackSink3 : IKeyedSinkBase {
  static constexpr IID iid = "{B5126D65-2159-441D-A184-AC9ABD46B18B}"_guid;

 protected:
  ~IKeyedCallbackSink3() = default;
};
