// Peer file transfer over a connected long connection: the file sender and receiver, created
// through the core object one per transfer, and the call-backs their callers implement.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBuffer;
struct ILongConnection;

inline constexpr CLSID CLSID_CFileSender = "{101E86BC-C706-4424-B53F-90D01B783415}"_guid;
inline constexpr CLSID CLSID_CFileReceiver = "{361617FE-0611-416E-AE08-220D69DDF1DC}"_guid;

// Reasons of `IFileSender::PrepareFile` and `SendFile`.
namespace FileSendReason {
inline constexpr DWORD kSuccess = 0;
inline constexpr DWORD kMissing = 2;
inline constexpr DWORD kCannotOpen = 3;
inline constexpr DWORD kEmpty = 5;
inline constexpr DWORD kTooLarge = 7;  // 4 GiB or more
inline constexpr DWORD kBusy = 8;      // already sending, or the send tool could not start
inline constexpr DWORD kNameTooLong = 11;
}  // namespace FileSendReason

// Reasons of `IFileReceiver::Accept`; an acceptance given before the offer came reports them
// as its result.
namespace FileAcceptReason {
inline constexpr DWORD kSuccess = 0;
inline constexpr DWORD kUnsafeName = 1;
inline constexpr DWORD kCannotCreate = 2;
inline constexpr DWORD kNoSpace = 6;
inline constexpr DWORD kSpaceUnknown = 7;
}  // namespace FileAcceptReason

// Results of `OnComplete`.
namespace FileTransferResult {
inline constexpr DWORD kSuccess = 0;
inline constexpr DWORD kFileError = 4;       // reading (sender) or writing (receiver) failed
inline constexpr DWORD kFinishFailed = 5;    // receiver: the final name could not be given
inline constexpr DWORD kReceiverBroken = 8;  // receiver: the long connection broke
inline constexpr DWORD kSenderBroken = 9;    // sender: broke, or closed with reason 2
inline constexpr DWORD kSenderClosed = 10;   // sender: closed with reason 0
}  // namespace FileTransferResult

// The saved file's path in the receiver's `OnComplete` data.
inline constexpr char16_t kSaveFileNameKey[] = u"strSaveFileName";

struct IFileSender;
struct IFileReceiver;

struct ZV_INTERFACE IFileSenderSink : IUnknown {
  static constexpr IID iid = "{2383169E-BFF3-4868-92B6-8EB552807250}"_guid;
  virtual HRESULT OnTransferStart(IFileSender* sender) = 0;
  // transferred counts the acknowledged bytes, startBase what the receiver already had; speed in
  // bytes per second.
  virtual HRESULT OnProgress(IFileSender* sender, DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) = 0;
  virtual HRESULT OnPaused(IFileSender* sender) = 0;
  virtual HRESULT OnResumed(IFileSender* sender) = 0;
  // data is null for the sender.
  virtual HRESULT OnComplete(IFileSender* sender, DWORD result, IBaseData* data) = 0;

 protected:
  ~IFileSenderSink() = default;
};

struct ZV_INTERFACE IFileSender : IUnknown {
  static constexpr IID iid = "{6F452DE4-BE95-4598-A9C6-0BB54390D800}"_guid;
  virtual HRESULT Advise(IFileSenderSink* sink) = 0;
  virtual HRESULT Unadvise(IFileSenderSink* sink) = 0;
  // E_FAIL with a FileSendReason.
  virtual HRESULT PrepareFile(BSTR path, DWORD* reason) = 0;
  // Gives the buffer 32 bytes: the file identity.
  virtual HRESULT GetFileHash(IBuffer* hash) = 0;
  virtual HRESULT GetFileSize(DWORD* size) = 0;
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;
  virtual HRESULT SendFile(BSTR path, DWORD* reason) = 0;
  virtual HRESULT GetTransferredSize(DWORD* size) = 0;
  virtual HRESULT GetStartCount(DWORD* size) = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;

 protected:
  ~IFileSender() = default;
};

struct ZV_INTERFACE IFileReceiverSink : IUnknown {
  static constexpr IID iid = "{29942168-4847-482B-A938-5A69CA281981}"_guid;
  // The sender offers a file.
  virtual HRESULT OnFileRequest(IFileReceiver* receiver, BSTR name, DWORD fileSize, BOOL resumable,
                                DWORD resumableLength) = 0;
  // At most one call per 500 ms.
  virtual HRESULT OnProgress(IFileReceiver* receiver, DWORD fileSize, DWORD received, DWORD startBase, DWORD speed) = 0;
  virtual HRESULT OnPaused(IFileReceiver* receiver) = 0;
  virtual HRESULT OnResumed(IFileReceiver* receiver) = 0;
  // data holds kSaveFileNameKey when the file was completed, else it is null.
  virtual HRESULT OnComplete(IFileReceiver* receiver, DWORD result, IBaseData* data) = 0;

 protected:
  ~IFileReceiverSink() = default;
};

struct ZV_INTERFACE IFileReceiver : IUnknown {
  static constexpr IID iid = "{F1B20E83-057D-4A82-B423-15F277C360FF}"_guid;
  // Keeps the offer and tells whether a partial file of it can be resumed.
  virtual HRESULT QueryResume(BSTR name, DWORD fileSize, IBuffer* identity, BOOL* resumable,
                              DWORD* resumableLength) = 0;
  // Into the folder under the offered name, or to the full path when one is given; E_FAIL with
  // a FileAcceptReason. *target (may be null) receives a new copy of the target path.
  virtual HRESULT Accept(BSTR folder, BSTR path, DWORD* reason, BSTR* target) = 0;
  virtual HRESULT Advise(IFileReceiverSink* sink) = 0;
  virtual HRESULT Unadvise(IFileReceiverSink* sink) = 0;
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;
  virtual HRESULT GetFileSize(DWORD* size) = 0;
  virtual HRESULT GetReceivedSize(DWORD* size) = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;

 protected:
  ~IFileReceiver() = default;
};
