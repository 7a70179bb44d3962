// What the one-to-one picture transfer uses of the peer file sender and receiver, which move
// files over an established long connection. Declared up to the operations used, in a
// namespace of their own.
#pragma once

#include "c2cpic/peer_connection.h"

namespace peerway {

// The call-backs of a file sender or receiver.
struct ZV_INTERFACE IFileTransferSink : IUnknown {
  static constexpr IID iid = "{7B3E2D91-4C5A-4F8E-A1B6-2D9C0E4F5A63}"_guid;
  // The peer offers a file (receiver only); a failure declines it.
  virtual HRESULT OnFileRequest(LPCWSTR name) = 0;
  virtual HRESULT OnFileEnd(DWORD argument, BOOL failed, DWORD extra) = 0;

 protected:
  ~IFileTransferSink() = default;
};

struct ZV_INTERFACE IFileSender : IUnknown {
  static constexpr IID iid = "{6F452DE4-BE95-4598-A9C6-0BB54390D800}"_guid;
  virtual HRESULT AddSink(IFileTransferSink* sink) = 0;
  virtual HRESULT RemoveSink(IFileTransferSink* sink) = 0;
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;
  virtual HRESULT SendFile(LPCWSTR path, DWORD* id) = 0;

 protected:
  ~IFileSender() = default;
};

struct ZV_INTERFACE IFileReceiver : IUnknown {
  static constexpr IID iid = "{F1B20E83-057D-4A82-B423-15F277C360FF}"_guid;
  virtual HRESULT Accept(DWORD reserved, LPCWSTR path, DWORD* value, DWORD reserved2) = 0;
  virtual HRESULT AddSink(IFileTransferSink* sink) = 0;
  virtual HRESULT RemoveSink(IFileTransferSink* sink) = 0;
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;

 protected:
  ~IFileReceiver() = default;
};

}  // namespace peerway
