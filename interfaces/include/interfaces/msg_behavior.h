// How a module takes part in deciding how a routed message is presented: whether it is
// sounded, tipped, already disposed of, and added to the tray (Kernel's helper:
// kernel/web/msg_behavior.h).
#pragma once

#include "port/com.h"

struct IBaseData;

// Answered by the module that owns a helper: sets *value when the module wants the named
// behaviour for the item.
struct ZV_INTERFACE IMsgBehaviorQuery : IUnknown {
  static constexpr IID iid = "{277913B1-1B32-4DEA-B68C-8DA849E73A32}"_guid;
  virtual HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                                   IBaseData* item) = 0;

 protected:
  ~IMsgBehaviorQuery() = default;
};
