// Service and extension-point look-up through the platform core, and the helpers with which
// managers build client-server requests and read replies.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMExtensionPoint;
struct ICSSender;
struct IGroupMgr;

namespace CsCmd {

inline constexpr IID IID_ICSSender = "{67526379-C303-44C1-81E4-E5E5FEB9DD4D}"_guid;
inline constexpr IID IID_IGroupMgr = "{D4DE07CA-CBA8-4922-B3D9-F95C193578EC}"_guid;

// The service with one reference for the caller; FALSE (out untouched) when there is no core
// object or no such service.
[[nodiscard]] BOOL GetService(REFIID riid, void** service);
template <typename I>
[[nodiscard]] BOOL GetService(I** service) {
  return GetService(uuidof<I>(), reinterpret_cast<void**>(service));
}
// The core's look-up in the form of a `ServiceSource`, for a module's one look-up at its entry
// point: S_OK with one reference, E_NOTFOUND (out null) when there is no core object or no such
// service.
[[nodiscard]] HRESULT CoreService(REFIID riid, void** service);
// The service, or null when there is none.
template <typename I>
ComPtr<I> Service() {
  ComPtr<I> service;
  if (!GetService(service.Put())) return {};
  return service;
}
// The extension point of an event's interface identifier (made when missing).
[[nodiscard]] BOOL GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point);
[[nodiscard]] BOOL GetCsSender(ICSSender** sender);
[[nodiscard]] BOOL GetGroupMgr(IGroupMgr** manager);
// Subscribes `sink` to the event point (any number of sinks may share it) / withdraws it.
[[nodiscard]] BOOL RegisterExtension(REFGUID pointId, IBaseData* filter, IUnknown* sink);
[[nodiscard]] BOOL UnregisterExtension(REFGUID pointId, IUnknown* sink);

// A new request holding "wCsCmdNo:" and "wSubCmdNo:".
[[nodiscard]] BOOL MakeCmdData(WORD command, WORD subCommand, IBaseData** request);
// Reads "dwRetCode" (-1 when missing) and "strRetMsg" of a reply; each out may be null. The
// result object holds "@CallbackResult_dwRetCode" and "@CallbackResult_strFailPrompt".
[[nodiscard]] HRESULT SetCallbackResult(IBaseData* reply, DWORD* code, BSTR* message, IBaseData** result);
// A new array of the "dwUin" values of an array of data objects.
[[nodiscard]] HRESULT CollectUins(IBaseArray* items, IBaseArray** uins);

}  // namespace CsCmd
