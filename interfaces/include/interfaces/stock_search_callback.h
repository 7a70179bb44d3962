// The event interface of the own-stock search control and its result list: one operation
// taking an event number and a data object made for the call (null for events without data).
#pragma once

#include "port/com.h"

struct IBaseData;

struct ZV_INTERFACE ICallback : IUnknown {
  static constexpr IID iid = "{F8047CAE-C56C-46EB-8F01-8726F67995E5}"_guid;
  // Only event 6's result is read: a success tells the edit that Escape was used.
  virtual HRESULT OnEvent(int event, IBaseData* data) = 0;

 protected:
  ~ICallback() = default;
};

namespace widgetry {

enum StockSearchEvent : int {
  kEventAddClicked = 0,
  kEventTextChanged = 1,  // "edittext"
  kEventDown = 2,
  kEventUp = 3,
  kEventFocusLost = 4,
  kEventConfirm = 5,  // from the list: "nItem"
  kEventEscape = 6,
  kEventWheel = 7,  // "delta"
};

}  // namespace widgetry
