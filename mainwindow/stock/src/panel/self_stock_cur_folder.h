// The question which own-stock folder is current. The stock panel answers it by its pushed
// folder tab; an add box asks every object registered under the identifier and takes the
// last answer.
#pragma once

#include "port/com.h"

struct ZV_INTERFACE ISelfStockCurFolder : IUnknown {
  static constexpr IID iid = "{A0F4DE96-80CC-475C-8453-AF533D39B665}"_guid;
  virtual HRESULT GetCurFolderID(DWORD* folder) = 0;  // 3

 protected:
  ~ISelfStockCurFolder() = default;
};
