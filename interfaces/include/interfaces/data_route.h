// The data route centre: hands a data object to the receivers that the configuration
// registers for a route, highest "level" first, one at a time.
#pragma once

#include "port/com.h"

struct IBaseData;

// Receivers are providers of agents at the extension point of this identifier; the
// completion call-back of a delivery is called through the same operation.
struct ZV_INTERFACE IIMDataRouteReceiver : IUnknown {
  static constexpr IID iid = "{D5362940-C114-4911-8EDF-40884CB33B25}"_guid;
  // Success: the receiver keeps the data and the chain waits for Next or Cancel.
  // Failure: the data passes on to the next receiver at once.
  virtual HRESULT OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) = 0;

 protected:
  ~IIMDataRouteReceiver() = default;
};

struct ZV_INTERFACE IIMDataRouteCenter : IUnknown {
  static constexpr IID iid = "{92A83FBF-9E66-4C90-9853-9829186E3B61}"_guid;
  // Starts a delivery of `data` on `route`; `done` hears when the chain ends. (Some modules
  // call it RouteData.)
  virtual HRESULT Route(LPCWSTR route, IBaseData* data, IUnknown* extra, IIMDataRouteReceiver* done) = 0;
  // Ends the pending delivery and calls its completion call-back. (Some modules call it
  // CompleteRequest or RouteOnce.)
  virtual HRESULT Cancel(LPCWSTR route, IBaseData* data, IUnknown* extra) = 0;
  // Offers the data to the next receiver, or ends the delivery when none is left.
  virtual HRESULT Next(LPCWSTR route, IBaseData* data, IUnknown* extra) = 0;

 protected:
  ~IIMDataRouteCenter() = default;
};

inline constexpr CLSID CLSID_DataRouteCenter = "{FEA1CB5A-2100-4CF7-83AC-2F5473EBF4FE}"_guid;
inline constexpr CLSID CLSID_DataRouteFilterMatch = "{57BEDDCB-07AD-44B5-906A-7C018F74365D}"_guid;
