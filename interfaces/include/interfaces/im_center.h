// The IM centre: signs the user in to the login and service server and out again, keeps the
// facts of the signed-in session and tells the other modules about it through event points.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBuffer;
struct ISinkHelper;

inline constexpr CLSID CLSID_CIMCenter = "{305FC2ED-54A5-438F-ACA7-6176ACAFE4BC}"_guid;

// Why a session ended (16-bit).
namespace ImLogoutReason {
inline constexpr WORD kNetLost = 1;
inline constexpr WORD kKicked = 2;
inline constexpr WORD kStatusOffline = 4;
inline constexpr WORD kProgramQuit = 8;
inline constexpr WORD kUpgradeQuit = 0x8000;
}  // namespace ImLogoutReason

// Failure codes of a sign-in ("@CallbackResult_dwRetCode" of the result data).
namespace ImLoginFailure {
inline constexpr DWORD kSendFailed = 2;
inline constexpr DWORD kLoginTimeOut = 3;
inline constexpr DWORD kNoSessionServer = 5;
inline constexpr DWORD kUpgradeQuit = 6;
inline constexpr DWORD kRefused = 7;
}  // namespace ImLoginFailure

// The answer of Login when the account already runs in another client process.
inline constexpr HRESULT E_ACCOUNT_RUNNING = HResult(0x80040190);

struct ZV_INTERFACE IIMCenter : IDispatch {
  static constexpr IID iid = "{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid;
  // `digest` points to the 16-byte password digest. The outcome reaches `sink` later: -2
  // success, -4 failure (with result data), -6 cancelled.
  virtual HRESULT Login(BSTR account, const BYTE* digest, WORD status, WORD subStatus, BOOL offline,
                        ISinkHelper* sink) = 0;
  virtual HRESULT Relogin(ISinkHelper* sink) = 0;
  virtual HRESULT IsLogining(BOOL* logining) = 0;
  virtual HRESULT CancelLogin() = 0;
  virtual HRESULT Logout(WORD reason) = 0;
  virtual HRESULT ChangeStatus(WORD status) = 0;
  virtual HRESULT GetUin(DWORD* uin) = 0;
  virtual HRESULT GetNetType(BYTE* netType) = 0;
  virtual HRESULT GetAccount(BSTR* account) = 0;
  // A new data object holding "@dwSessionServerIp".
  virtual HRESULT GetSessionServerIp(IBaseData** data) = 0;
  // The buffer holding the password digest of the last Login.
  virtual HRESULT GetLoginData(IBuffer** data) = 0;
  virtual HRESULT Reserved1(void* argument) = 0;
  virtual HRESULT GetStatus(WORD* status) = 0;
  virtual HRESULT Reserved2(void* first, void* second) = 0;
  virtual HRESULT Reserved3(void* first, void* second) = 0;
  virtual HRESULT Reserved4(void* argument) = 0;
  virtual HRESULT DumpState(BSTR* text) = 0;
  virtual HRESULT GetTicket(BSTR* ticket) = 0;
  // One balance server drawn at random; address and port may be null.
  virtual HRESULT GetBalanceServer(BSTR* address, WORD* port) = 0;
  virtual HRESULT GetLoginSuccTimes(LONG* times) = 0;
  // S_FALSE when the own status is not online, S_OK when it is.
  virtual HRESULT IsOffline() = 0;

 protected:
  ~IIMCenter() = default;
};

// Login events, told to every agent of the extension point of this identifier.
struct ZV_INTERFACE IIMLoginEventSink : IUnknown {
  static constexpr IID iid = "{ADF9825A-970B-43B3-8600-E768B4424B0E}"_guid;
  virtual HRESULT OnLoginStart() = 0;
  virtual HRESULT OnLoginEnd() = 0;
  virtual HRESULT OnLoginSucc(LONG offlineUse, LONG successCount) = 0;

 protected:
  ~IIMLoginEventSink() = default;
};

// Session events for the main window, the chat and the tray modules.
struct ZV_INTERFACE IIMNetEventSink : IUnknown {
  static constexpr IID iid = "{DC652929-20C0-4AC8-B8C7-2C1689DB2CF6}"_guid;
  // `prompt` is valid only during the call.
  virtual HRESULT OnKicked(BSTR prompt) = 0;
  // A sink sets *relogin to non-zero to ask for an immediate sign-in.
  virtual HRESULT OnNetLost(LONG* relogin) = 0;
  virtual HRESULT OnNetRestored(LONG* reserved) = 0;

 protected:
  ~IIMNetEventSink() = default;
};

// Suspend (0) and resume (non-zero) of the machine.
struct ZV_INTERFACE IIMPowerEventSink : IUnknown {
  static constexpr IID iid = "{F63BC1B7-7B4F-4225-99EB-1C229A78A815}"_guid;
  virtual HRESULT OnPowerEvent(LONG resume) = 0;

 protected:
  ~IIMPowerEventSink() = default;
};

// Event of the lecture room; the centre sends event 13 when the server kicks the user off.
struct ZV_INTERFACE IAudioCenterEventSink : IUnknown {
  static constexpr IID iid = "{C7B104E9-D764-4FD6-A8B0-987003622DC4}"_guid;
  virtual HRESULT OnEvent(LONG event) = 0;

 protected:
  ~IAudioCenterEventSink() = default;
};
inline constexpr LONG kAudioEventKicked = 13;

// Window message that the upgrade program posts to the centre's event window.
inline constexpr UINT WM_UPGRADE_QUIT = 1468;
inline constexpr char16_t kImEventWindowClass[] = u"dor2010countwnd";
