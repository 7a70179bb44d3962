// The file-transfer windows, as the chat windows call them. Their owner is not built yet: this
// is the one declaration, up to the operations callers use, in the owner's slot order.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct ZV_INTERFACE IFileTransferFrameMgr : IUnknown {
  static constexpr IID iid = "{222D7947-862F-4359-996D-9A430C16A24A}"_guid;
  // Starts sending the file to the contact.
  virtual HRESULT SendFile(DWORD uin, BSTR path) = 0;  // 3

 protected:
  ~IFileTransferFrameMgr() = default;
};
