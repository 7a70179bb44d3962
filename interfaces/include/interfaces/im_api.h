// Kernel's binding to the platform host: the client registers itself, records the signed-in
// account, and asks whether an account already runs in another client process; and the named
// objects that other processes reach through the host.
#pragma once

#include "port/bstr.h"
#include "port/com.h"
#include "port/variant.h"

inline constexpr CLSID CLSID_CIMAPI = "{EB2B3565-CC21-4393-B320-EB440A9AA531}"_guid;
inline constexpr CLSID CLSID_CIMInfoAPI = "{60EA841C-67C6-4C9D-BBFD-5547BAA5EC8D}"_guid;
inline constexpr CLSID CLSID_CUrlCall = "{78DE0C8C-3F56-4829-9B79-EFA454545C64}"_guid;

struct ZV_INTERFACE IIMAPIHost : IDispatch {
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

// Offered by components on the extension point of this identifier: the named objects that
// other processes reach through the host.
struct ZV_INTERFACE IIMAPIObjectProvider : IUnknown {
  static constexpr IID iid = "{6D662BF3-EE9E-4944-A6AE-60DEF53E05CF}"_guid;
  // S_OK with an object when the component serves `name`, E_FAIL when not.
  virtual HRESULT GetApiObject(BSTR name, LONG reserved, IDispatch** object) = 0;

 protected:
  ~IIMAPIObjectProvider() = default;
};

// The information object "iminfoobject".
struct ZV_INTERFACE IIMInfoAPI : IDispatch {
  static constexpr IID iid = "{E0BE90B0-1ABA-4D51-B8D1-41F4AAC00738}"_guid;
  // A text the caller frees: "iminfoobject".
  virtual HRESULT GetObjectName(VARIANT* result) = 0;
  // Kind 0: the client version, byte 6 of the version record times 100 plus byte 7.
  virtual HRESULT GetInfo(LONG kind, VARIANT argument, VARIANT* result) = 0;

 protected:
  ~IIMInfoAPI() = default;
};

struct ZV_INTERFACE IUrlCall : IDispatch {
  static constexpr IID iid = "{28FD5449-47F2-439E-BA34-CD50F908E343}"_guid;
  virtual HRESULT Call(LONG argument) = 0;

 protected:
  ~IUrlCall() = default;
};
