// Kernel's binding to the platform host: the client registers itself, records the signed-in
// account, and asks whether an account already runs in another client process.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

inline constexpr CLSID CLSID_CIMAPI = "{EB2B3565-CC21-4393-B320-EB440A9AA531}"_guid;

struct IIMAPIHost : IDispatch {
  static constexpr IID iid = "{272CB8D9-CD0A-4575-9ACA-5B6AA121C23A}"_guid;
  virtual HRESULT RegisterClientApp(BSTR account, DWORD uin) = 0;
  // Updates this process's entry, registering it when that fails.
  virtual HRESULT UpdateClientApp(BSTR account, DWORD uin) = 0;
  // `exists` is non-zero when a client application with that account (and Uin, when not 0)
  // runs; `count` the number of client applications.
  virtual HRESULT IsAccountRunning(BSTR account, DWORD uin, BOOL* exists, LONG* count) = 0;
  virtual HRESULT SetAccessKey(BSTR key) = 0;
  virtual HRESULT UnregisterClientApp() = 0;

 protected:
  ~IIMAPIHost() = default;
};
