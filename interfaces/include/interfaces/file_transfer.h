// The file transfer between contacts: the frame manager the chat windows call, the manager
// that sends and receives files over Peerway's long connections, its settings object, the
// events it raises to its listeners, and the run states and result codes of transfers.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

inline constexpr CLSID CLSID_CFileTransferMgr = "{2BA609A6-BF62-4ACB-8A45-572F3EE08741}"_guid;
inline constexpr CLSID CLSID_CTXFileTransferNotifyExtObjMatch = "{01E7580C-DB13-4402-A729-F98570AFF466}"_guid;
inline constexpr CLSID CLSID_CFileTransfersSetting = "{A75A6048-BF67-456A-9569-C7B57F622BE8}"_guid;
inline constexpr CLSID CLSID_CTXFileTransferSecurityCenter = "{F020B189-5B11-46F4-8197-6AB381338548}"_guid;
inline constexpr CLSID CLSID_CFileTransferFrameMgr = "{64717DF6-86CE-427A-9352-543C7F59250A}"_guid;

// The application identifier of file transfers on long connections; a receiver takes only
// requests that carry it.
inline constexpr GUID kFileTransferAppId = "{00000000-0000-0000-0000-000000000065}"_guid;

// Run state of a transfer ("nRunState"), one numbering for both directions.
namespace TransferRunState {
inline constexpr int kNone = 0;
inline constexpr int kRequest = 1;
inline constexpr int kBeAccepted = 2;
inline constexpr int kConnecting = 3;
inline constexpr int kTransfer = 4;
inline constexpr int kPause = 5;
inline constexpr int kEnd = 7;
}  // namespace TransferRunState

// Result code of a transfer ("nResult"; also the event code of its record).
namespace TransferResultCode {
inline constexpr int kSuccess = 0;
inline constexpr int kRequestTimeOut = 1;
inline constexpr int kServerRefused = 2;  // with "strDeniedOfServerReason"
inline constexpr int kAcceptNotDelivered = 3;
inline constexpr int kCancelledByPeer = 4;
inline constexpr int kRefusedByPeer = 5;  // may carry "strDeniedOfServerReason"
inline constexpr int kLocalStop = 6;
inline constexpr int kConnectionFailed = 8;
inline constexpr int kUnsafePath = 9;
inline constexpr int kFileMissing = 10;
inline constexpr int kSameFile = 11;
inline constexpr int kCannotOpen = 12;
inline constexpr int kReadFailed = 13;
inline constexpr int kReceiverCode3 = 14;
inline constexpr int kWriteFailed = 15;
inline constexpr int kFinishFailed = 16;
inline constexpr int kNoSpace = 17;
inline constexpr int kFileEmpty = 18;
inline constexpr int kSpaceUnknown = 19;
inline constexpr int kTooLarge = 20;
inline constexpr int kNameTooLong = 21;
inline constexpr int kSenderBusy = 23;
inline constexpr int kInterrupted = 25;  // resumable
inline constexpr int kSecurityRefused = 50;
}  // namespace TransferResultCode

// The file-transfer chat settings of the current user.
struct ZV_INTERFACE IFileTransfersSetting : IDispatch {
  static constexpr IID iid = "{954A7518-FC2A-4F2B-B3EF-8BA6B6DA46CA}"_guid;
  virtual HRESULT GetRecvFilePath(BSTR* folder) = 0;  // 7
  virtual HRESULT SetRecvFilePath(BSTR folder) = 0;   // 8
  // 2: every incoming file is refused.
  virtual HRESULT SetSafeDegree(DWORD degree) = 0;   // 9
  virtual HRESULT GetSafeDegree(DWORD* degree) = 0;  // 10

 protected:
  ~IFileTransfersSetting() = default;
};

// The file-transfer service. A transfer is known by (peer Uin, cookie).
struct ZV_INTERFACE IFileTransferMgr : IDispatch {
  static constexpr IID iid = "{7485AA5B-A29B-4C5F-BE64-20D72C36E683}"_guid;
  // *cookie must be 0 on entry and receives the transfer's cookie, also when the start fails;
  // *result a TransferResultCode on failure.
  virtual HRESULT SendFile(const GUID* app, DWORD uin, BSTR path, DWORD reserved, DWORD* cookie,
                           int* result) = 0;  // 7
  // Into the folder under the offered name, or to the full path; *savedPath (optional) gets
  // the path the receiver reports, or the one refused as too long.
  virtual HRESULT Accept(DWORD uin, DWORD cookie, BSTR folder, BSTR fullPath, int* result,
                         BSTR* savedPath) = 0;                      // 8
  virtual HRESULT Refuse(DWORD uin, DWORD cookie) = 0;              // 9
  virtual HRESULT Cancel(DWORD uin, DWORD cookie) = 0;              // 10
  virtual HRESULT SetPause(int mode, DWORD uin, DWORD cookie) = 0;  // 11: 0 pause, 1 resume
  virtual HRESULT Close(DWORD uin, DWORD cookie) = 0;               // 12
  // Raises OnReportTransferInfo for every transfer with the peer.
  virtual HRESULT ReportTransferInfo(DWORD uin, DWORD reserved) = 0;  // 13
  // A new settings object with one reference.
  virtual HRESULT GetSettings(IFileTransfersSetting** setting) = 0;  // 14

 protected:
  ~IFileTransferMgr() = default;
};

// A peer offers a file. info: "bufOtherInfo", "strSecurityPrompt" and, when the security
// setting refused the file, "cSecurityFlag" 1.
struct ZV_INTERFACE IFileRequestSink : IUnknown {
  static constexpr IID iid = "{53449C4E-8ABD-4779-9A9E-D4C7FE738B82}"_guid;
  virtual HRESULT OnFileRequest(DWORD uin, const GUID* app, DWORD cookie, BSTR fileName, DWORD fileSize,
                                DWORD receivedLength, IBaseData* info) = 0;  // 3

 protected:
  ~IFileRequestSink() = default;
};

// What happens to a transfer.
struct ZV_INTERFACE IFileTransferEvent : IUnknown {
  static constexpr IID iid = "{27C32CB5-54F1-4CC4-8C68-03C119D714CC}"_guid;
  virtual HRESULT OnAccepted(DWORD uin, const GUID* app, DWORD cookie, DWORD fileSize) = 0;  // 3
  // resumed: 0 the peer paused, 1 it resumed.
  virtual HRESULT OnPauseChanged(DWORD uin, const GUID* app, DWORD cookie, int resumed) = 0;  // 4
  virtual HRESULT OnConnected(DWORD uin, const GUID* app, DWORD cookie, int reserved) = 0;    // 5
  virtual HRESULT OnProgress(DWORD uin, const GUID* app, DWORD cookie, DWORD fileSize, DWORD transferred,
                             DWORD startOffset, DWORD speed) = 0;  // 6
  // data: "strSaveFileName", and "strDeniedOfServerReason" for a refused send.
  virtual HRESULT OnComplete(DWORD uin, const GUID* app, DWORD cookie, int result, IBaseData* data) = 0;  // 7
  // record: "dwTransferSize", "strFileName", "dwFileSize", "nRunState", "nResult" (incoming
  // also "bufOtherInfo", "cSecurityFlag").
  virtual HRESULT OnReportTransferInfo(DWORD uin, const GUID* app, DWORD cookie, int send, IBaseData* record) = 0;  // 8

 protected:
  ~IFileTransferEvent() = default;
};

// The file-transfer windows, as the chat windows call them.
struct ZV_INTERFACE IFileTransferFrameMgr : IUnknown {
  static constexpr IID iid = "{222D7947-862F-4359-996D-9A430C16A24A}"_guid;
  // Starts sending the file to the contact.
  virtual HRESULT SendFile(DWORD uin, BSTR path) = 0;  // 3

 protected:
  ~IFileTransferFrameMgr() = default;
};
