// The platform host's interfaces and its registration record. The host runs as its own process
// and is reached over a private local socket (marshald/app_manager.h).
#pragma once

#include "port/bstr.h"
#include "port/com.h"

// The record by which a client describes itself to the host. `dwSize` is the size of the
// record as the caller knows it (kRegInfoSize); larger sizes are refused.
struct REGINFO {
  DWORD dwSize = 0;
  DWORD dwProcessId = 0;
  WORD wAppCat = 0;
  WORD wAppType = 0;
  LONG hWnd = 0;
  BSTR bsAccount = nullptr;
  DWORD dwUin = 0;
  BSTR bsAppDisplayName = nullptr;
};
inline constexpr DWORD kRegInfoSize = 28;

// Option bits of the host's queries, each selecting one comparison with a REGINFO.
inline constexpr DWORD kAppOptAccount = 0x1;
inline constexpr DWORD kAppOptUin = 0x2;
inline constexpr DWORD kAppOptCategory = 0x4;
inline constexpr DWORD kAppOptType = 0x8;  // only together with kAppOptCategory
inline constexpr DWORD kAppOptDisplayName = 0x10;

// Implemented by every registered client; the host calls it at registration.
struct ZV_INTERFACE IIMStdApp : IDispatch {
  static constexpr IID iid = "{5DFF8468-542B-4B1A-9DDE-282388B0567B}"_guid;
  virtual HRESULT CheckValid() = 0;

 protected:
  ~IIMStdApp() = default;
};

struct ZV_INTERFACE IIMAppManager : IDispatch {
  static constexpr IID iid = "{069CE1C9-89CD-4773-83D8-A01C77EC0160}"_guid;
  virtual HRESULT ExitPlatform() = 0;
  virtual HRESULT RegisterApp(REGINFO* pRegInfo, IIMStdApp* pApp) = 0;
  virtual HRESULT UnregisterApp(IIMStdApp* pApp) = 0;
  virtual HRESULT IsExistApp(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* pbExist) = 0;
  virtual HRESULT CreateAppSnapshot(BSTR bsKey, REGINFO* pAppInfo, DWORD dwOption, DWORD* pdwSnapshot) = 0;
  virtual HRESULT EnumAppNext(DWORD dwSnapshot, IIMStdApp** ppNextApp) = 0;
  virtual HRESULT EnumApp(BSTR bsKey, IIMStdApp* pCurrApp, IIMStdApp** ppNextApp) = 0;
  virtual HRESULT ModifyApp(BSTR bsKey, IIMStdApp* pApp, REGINFO* pRegInfo, DWORD dwOption) = 0;
  virtual HRESULT GetAppNumber(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* plAppNum) = 0;
  virtual HRESULT QueryPendingProcess(BSTR bsKey, WORD wAppCat, WORD wAppType, LONG* pbPending) = 0;
  virtual HRESULT CreateAppProcess(BSTR bsKey, WORD wAppCat, WORD wAppType) = 0;

 protected:
  ~IIMAppManager() = default;
};

inline constexpr CLSID CLSID_IMAppManager = "{359DF5E3-3B95-40D0-971C-7A7B98057566}"_guid;
inline constexpr GUID LIBID_DORPlatformLib = "{EF8C3909-361A-4EB4-8A19-8E9ED017157A}"_guid;
inline constexpr GUID APPID_DorSvc = "{2A6E0784-05AB-46A2-91D8-CC7A4612756F}"_guid;

// Failure of a call that could not reach the host or whose host went away.
inline constexpr HRESULT RPC_E_DISCONNECTED = HResult(0x80010108);
// The host refused the connection or did not start in time.
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HResult(0x80080005);
