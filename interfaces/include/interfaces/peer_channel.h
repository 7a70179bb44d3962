// Peer channels: one established path to a peer that one session hires at a time, its user
// and owner call-backs, the description of a packet to send and of a path, the command
// numbering on the wire, and the channel manager through which sessions obtain channels.
#pragma once

#include <QString>

#include "interfaces/callback_sinks.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IBuffer;
struct ILongConnectionConfig;

inline constexpr CLSID CLSID_CLongCnnChannelMgr = "{3E50F13B-6F9E-4325-B5AF-B928F5BB4777}"_guid;
inline constexpr CLSID CLSID_CSmartChannel = "{513D31ED-5077-4C7E-85CE-1D926DF0DB21}"_guid;
inline constexpr CLSID CLSID_CLongCnnChannelBase = "{4258774E-5248-439D-97D6-1DD83F424B2F}"_guid;

// Channel states (`GetState`).
namespace ChannelState {
inline constexpr int kInitial = 0;
inline constexpr int kIdle = 1;
inline constexpr int kClosed = 2;
inline constexpr int kHiring = 3;
inline constexpr int kHired = 4;
}  // namespace ChannelState

// The error byte of ReHire and `OnHire`; an owner may also pass on a code its session chose.
namespace HireCode {
inline constexpr BYTE kSuccess = 0;
inline constexpr BYTE kNoSession = 1;
inline constexpr BYTE kNotPooled = 2;
inline constexpr BYTE kUnexpectedError = 4;  // HCEC_UNEXPECTED_ERROR
}  // namespace HireCode

// Connection kinds and protocol types of a path.
namespace ChannelPath {
inline constexpr int kDirect = 0;
inline constexpr int kRelayed = 2;
inline constexpr int kTcp = 0;
inline constexpr int kUdp = 1;
inline constexpr WORD kOwnVersion = 201;
}  // namespace ChannelPath

// Peer command numbering. A request is acknowledged by the command after it; commands 39 to
// 42 are the channels' own and never reach a user; 43 to 46 travel without flags.
namespace PeerCommand {
inline constexpr WORD kChannelControl = 39;
inline constexpr WORD kChannelControlAck = 40;
inline constexpr WORD kQuality = 41;
inline constexpr WORD kLastControl = 42;
inline constexpr WORD kFirstRaw = 43;
inline constexpr WORD kLastRaw = 46;
// Sub-commands of kChannelControl (its acknowledgement repeats them) and of kQuality.
inline constexpr BYTE kHello = 1;
inline constexpr BYTE kHire = 3;
inline constexpr BYTE kReHire = 4;
inline constexpr BYTE kFire = 5;
inline constexpr BYTE kClose = 9;
inline constexpr BYTE kLossQuery = 17;
inline constexpr BYTE kLossReport = 18;

constexpr bool IsRequest(WORD command) {
  return command == 1 || command == 3 || command == 15 || command == 18 || command == 33 ||
         (command >= 35 && command % 4 == 3);
}
constexpr bool IsAcknowledgement(WORD command) {
  constexpr WORD kListed[] = {2, 4, 6, 8, 10, 12, 14, 16, 19, 21, 34};
  for (const WORD listed : kListed)
    if (command == listed) return true;
  return command >= 35 && command % 4 == 0;
}
// Packets the loss statistics count.
constexpr bool IsCounted(WORD command) { return command == 5 || command == 17 || (command > 35 && command % 4 == 1); }
}  // namespace PeerCommand

// The keys of a send-info data object (`ILongConnection::Send`, `ILongCnnChannel::Send`).
namespace SendInfoKey {
inline constexpr char16_t kCmd[] = u"wCmd_SendInfo";
inline constexpr char16_t kSeq[] = u"wSeq_SendInfo";
inline constexpr char16_t kSubCmd[] = u"cSubCmd_SendInfo";
inline constexpr char16_t kNeedEncrpt[] = u"bNeedEncrpt_SendInfo";
inline constexpr char16_t kNeedReply[] = u"bNeedReply_SendInfo";
inline constexpr char16_t kPacketNumPerTime[] = u"cPacketNumPerTime_SendInfo";
inline constexpr char16_t kRetryLimit[] = u"cRetryLimit_SendInfo";
inline constexpr char16_t kRetryInterval[] = u"cRetryInterval_SendInfo";
}  // namespace SendInfoKey

// The keys of a received packet's header data object.
namespace PeerHeaderKey {
inline constexpr char16_t kFromUin[] = u"dwFromUin";
inline constexpr char16_t kCmd[] = u"wCmd";
inline constexpr char16_t kSeq[] = u"wSeq";
inline constexpr char16_t kSubCmd[] = u"cSubCmd";
}  // namespace PeerHeaderKey

// One packet to send.
struct SendInfo {
  WORD wCmd = 0;
  WORD wSeq = 0;  // filled in when sending unless bReply is set
  BYTE cSubCmd = 0;
  bool bNeedEncrpt = false;  // channels never encipher
  bool bNeedReply = false;   // send reliably and expect an acknowledgement
  bool bReply = false;       // an acknowledgement: keeps wSeq, never acknowledged itself
  BYTE cPacketNumPerTime = 0;
  BYTE cRetryLimit = 0;
  BYTE cRetryInterval = 0;  // seconds
  bool bDelaySend = false;  // the first transmission waits for the first retry tick
};

// A path as its creator describes it to the channel.
struct ConnectionInfo {
  QString localAddress;  // dotted IPv4
  QString remoteAddress;
  WORD localPort = 0;
  WORD remotePort = 0;
  DWORD targetUin = 0;
  GUID appGuid{};
  DWORD sessionId = 0;
  DWORD connectionKind = 0;
  DWORD protocolType = 0;
  WORD connectorId = 0;
  DWORD netType = 0;
  WORD ownVersion = 0;
  WORD targetVersion = 0;
  DWORD connectionType = 0;
};

struct ILongCnnChannel;
struct ILongCnnChannelSetup;

// The user's call-backs (the smart channel's).
struct ZV_INTERFACE ILongCnnChannelSink : IUnknown {
  static constexpr IID iid = "{4BDA2213-29C5-482A-8F69-5F7E440761F9}"_guid;
  // header: "dwFromUin", "wCmd", "wSeq", "cSubCmd".
  virtual HRESULT OnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel* channel) = 0;
  virtual HRESULT OnSendReady(ILongCnnChannel* channel) = 0;
  virtual HRESULT OnClosed(IBaseData* context, ILongCnnChannel* channel) = 0;
  virtual HRESULT OnFired(BYTE reason, ILongCnnChannel* channel) = 0;
  virtual HRESULT OnNotice(DWORD value, ILongCnnChannel* channel) = 0;

 protected:
  ~ILongCnnChannelSink() = default;
};

// The owner's call-backs (the channel manager's).
struct ZV_INTERFACE ILongCnnChannelOwnerSink : IUnknown {
  static constexpr IID iid = "{3A225368-A9C6-41EF-89E4-91CB10264F41}"_guid;
  // A Hire or ReHire arrived; the owner may set *error.
  virtual HRESULT OnHire(BYTE* error, DWORD sessionId, BOOL active, ILongCnnChannelSetup* channel) = 0;
  virtual HRESULT OnClosed(IBaseData* context, ILongCnnChannelSetup* channel) = 0;

 protected:
  ~ILongCnnChannelOwnerSink() = default;
};

struct ILongCnnChannelHandover;

// The user's side of a channel.
struct ZV_INTERFACE ILongCnnChannel : IUnknown {
  static constexpr IID iid = "{F6E2C3CC-0DA3-4D41-B68C-3C1384A8D77E}"_guid;
  virtual HRESULT Advise(ILongCnnChannelSink* sink) = 0;
  virtual HRESULT Unadvise(ILongCnnChannelSink* sink) = 0;
  // E_ACCESSDENIED unless Hired; E_PENDING when the transport refuses the packet.
  virtual HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) = 0;
  virtual HRESULT Hire() = 0;
  virtual HRESULT Fire(BYTE reason) = 0;
  // Adopts the source's session and re-sends what it still waited to have acknowledged.
  virtual HRESULT TakeOver(ILongCnnChannelHandover* source) = 0;
  virtual HRESULT GetQualityInfo(IBaseData** info) = 0;
  virtual HRESULT GetConnectionInfo(IBaseData** info) = 0;
  virtual HRESULT GetState(int* state) = 0;
  virtual HRESULT GetReportData(DWORD sessionId, IBaseData** report) = 0;
  virtual HRESULT SetRealtimeRecv(BOOL on) = 0;

 protected:
  ~ILongCnnChannel() = default;
};

// What the smart channel takes from a channel it moves a session away from.
struct ZV_INTERFACE ILongCnnChannelHandover : IUnknown {
  static constexpr IID iid = "{3667C893-2643-4F4D-BC25-6C393D30175A}"_guid;
  virtual HRESULT GetPendingPackets(IBaseArray* packets) = 0;
  virtual HRESULT GetSessionConfig(IBaseData* config) = 0;

 protected:
  ~ILongCnnChannelHandover() = default;
};

// The creators' and the channel manager's side of a channel.
struct ZV_INTERFACE ILongCnnChannelSetup : IUnknown {
  static constexpr IID iid = "{F512CDBE-2EAB-463E-9DC8-0E0C283CBCDD}"_guid;
  virtual HRESULT AdviseOwner(ILongCnnChannelOwnerSink* sink) = 0;
  virtual HRESULT UnadviseOwner(ILongCnnChannelOwnerSink* sink) = 0;
  virtual HRESULT GetState(int* state) = 0;
  virtual HRESULT GetConnectionInfo(IBaseData** info) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetQualityInfo(IBaseData** info) = 0;
  virtual HRESULT SetSessionConfig(IBaseData* config) = 0;

 protected:
  ~ILongCnnChannelSetup() = default;
};

// How the channel manager reports to a session: OnResult(code, data) with the codes below.
using ILongCnnChnMgrCallback = ISinkHelper;
namespace ChnMgrCallbackCode {
inline constexpr LONG kChannelProvided = 1;   // "iLongCnnChannel_CHNMGR_GETCHN_FEEDBACK"
inline constexpr LONG kGetChannelFailed = 2;  // "wFailedConnectorType_CHNMGR_GETCHN_FEEDBACK"
inline constexpr LONG kConnectorInfo = 3;     // the "..._LONGCNN_CNN_B4_HS" keys
inline constexpr LONG kPeerHired = 4;         // the channel and "cErrcode_CHNMGR_CHANNEL_HIRE" (in and out)
}  // namespace ChnMgrCallbackCode

// The service through which sessions obtain channels to their peer.
struct ZV_INTERFACE ILongCnnChannelMgr : IUnknown {
  static constexpr IID iid = "{50035A19-D9DE-4D91-B53B-6FD82C98A6DF}"_guid;
  virtual HRESULT Register(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config) = 0;
  virtual HRESULT Unregister(ILongCnnChnMgrCallback* callback) = 0;
  // Starts attempts ahead of any GetChannel; connector 0 without context prepares listeners.
  virtual HRESULT PreCreate(ILongCnnChnMgrCallback* callback, WORD connectorId, IBuffer* context) = 0;
  virtual HRESULT GetChannel(ILongCnnChnMgrCallback* callback, DWORD connectionType, DWORD unused) = 0;

 protected:
  ~ILongCnnChannelMgr() = default;
};
