// Media streams between two users over a long connection: the requesting side's sender, the
// answering side's receiver, the frame description and the call-back the application
// implements.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBuffer;
struct ILongConnection;

inline constexpr CLSID CLSID_CStreamSender = "{BD6EF0F1-9C6C-4F81-9F12-8D9256F8FF6F}"_guid;
inline constexpr CLSID CLSID_CStreamReceiver = "{625FAF18-343C-4730-A149-B676A5EC51EB}"_guid;

// The header of every payload packet and the description of a frame.
struct StreamFrameInfo {
  BYTE cPayloadType = 0;    // the application's, per frame
  WORD wPacketCount = 0;    // 1 to 256
  WORD wPacketSeqNum = 0;   // from 1
  DWORD dwBlockSeqNum = 0;  // the frame's number, per stream object from 0
};

// `IStreamSink::OnStreamEvent` codes; any other code is an application command number.
namespace StreamEvent {
inline constexpr DWORD kReady = 3;      // "dwPacketSize"
inline constexpr DWORD kEnded = 4;      // the reason says why
inline constexpr DWORD kFrameLost = 5;  // "dwSequence", "cPayloadType"
}  // namespace StreamEvent

// The application commands `SendCommand` takes.
inline constexpr WORD kFirstStreamAppCommand = 65;
inline constexpr WORD kLastStreamAppCommand = 128;

// Our own identifier.
struct ZV_INTERFACE IStreamSink : IUnknown {
  static constexpr IID iid = "{85CFE30D-2481-41E2-BCDF-0BFA7CB98FB7}"_guid;
  virtual HRESULT OnStreamEvent(DWORD code, DWORD targetUin, DWORD reason, IBaseData* data) = 0;
  // frame: "dwSequence", "cPayloadType", "bufPayload" (the whole frame).
  virtual HRESULT OnStreamFrame(DWORD targetUin, IBaseData* frame) = 0;

 protected:
  ~IStreamSink() = default;
};

struct ZV_INTERFACE IStreamSender : IUnknown {
  static constexpr IID iid = "{84B2D477-AF6D-4D32-90BF-79837BEE0FA4}"_guid;
  virtual HRESULT SetSink(IStreamSink* sink) = 0;
  virtual HRESULT Reserved(DWORD value) = 0;
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;
  // The GUID must stay valid until Start; the three middle values are kept but not used.
  virtual HRESULT Init(const GUID* application, DWORD unused1, DWORD unused2, DWORD unused3, DWORD targetUin,
                       DWORD sessionId, WORD applyType) = 0;
  // Creates the long connection and sends the request.
  virtual HRESULT Start() = 0;
  // Numbers the frame into info->dwBlockSeqNum.
  virtual HRESULT SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT SendCommand(WORD command, IBuffer* data) = 0;

 protected:
  ~IStreamSender() = default;
};

struct ZV_INTERFACE IStreamReceiver : IUnknown {
  static constexpr IID iid = "{0525D291-FC26-464B-AB06-AA14F92E740E}"_guid;
  virtual HRESULT SetSink(IStreamSink* sink) = 0;
  virtual HRESULT Reserved(DWORD value) = 0;
  virtual HRESULT Accept() = 0;
  // The connection adopted for the incoming request.
  virtual HRESULT SetLongConnection(ILongConnection* connection) = 0;
  virtual HRESULT Refuse() = 0;
  virtual HRESULT Cancel() = 0;
  virtual HRESULT SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) = 0;
  virtual HRESULT SendCommand(WORD command, IBuffer* data) = 0;

 protected:
  ~IStreamReceiver() = default;
};
