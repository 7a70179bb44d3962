// The smart channel: one logical channel of one long connection. It obtains channels from
// the channel manager, hires them, keeps one as the current channel and others as backups,
// moves to another channel when the current one is lost, degrades or is told to, and shows
// its user one stream of events. The long connection drives it through its two interfaces
// and hears from it through the two sinks below.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IBuffer;
struct ILongConnectionConfig;
struct ISmartChannelSetup;

// `ISmartChannel::GetState`.
namespace SmartChannelState {
inline constexpr int kInitial = 0;
inline constexpr int kConnecting = 1;
inline constexpr int kConnected = 2;
inline constexpr int kBackingUp = 3;
inline constexpr int kBroken = 4;
inline constexpr int kClosed = 5;
inline constexpr int kSwitching = 6;
}  // namespace SmartChannelState

// The reason of `OnSmChnConnectionClosed`.
namespace SmartChannelCloseReason {
inline constexpr DWORD kPeerClosed = 0;   // the peer closed or refused
inline constexpr DWORD kNoChannel = 1;    // no channel could be established
inline constexpr DWORD kChannelLost = 2;  // the channel in use was lost
}  // namespace SmartChannelCloseReason

// The set-up user's call-back (the long connection's).
struct ZV_INTERFACE ISmartChannelSetupSink : IUnknown {
  static constexpr IID iid = "{31C2C8A6-52ED-4513-8CE2-19C27872111F}"_guid;
  // An own connector's connection information, which must travel in the handshake.
  virtual HRESULT OnConnectorInfo(WORD connectorId, IBuffer* bindInfo) = 0;

 protected:
  ~ISmartChannelSetupSink() = default;
};

// The data user's call-backs (the long connection's); each gets the smart channel first.
struct ZV_INTERFACE ISmartChannelSink : IUnknown {
  static constexpr IID iid = "{EAEA4AB8-0C3C-4D99-9D70-48D36FABCDC6}"_guid;
  // header: "dwFromUin", "wCmd", "wSeq", "cSubCmd". May come on a channel's receive thread.
  virtual HRESULT OnSmChnRecvData(ISmartChannelSetup* channel, IBaseData* header, const BYTE* data, DWORD length) = 0;
  // info: the new channel's connection information ("nProtocolType", "nNetType",
  // "wConnectionType", "nConnectionKind", ...).
  virtual HRESULT OnSmChnSwitched(ISmartChannelSetup* channel, IBaseData* info) = 0;
  virtual HRESULT OnSmChnBroken(ISmartChannelSetup* channel) = 0;
  virtual HRESULT OnSmChnConnected(ISmartChannelSetup* channel, IBaseData* info) = 0;
  // reason: SmartChannelCloseReason.
  virtual HRESULT OnSmChnConnectionClosed(ISmartChannelSetup* channel, DWORD reason) = 0;
  virtual HRESULT OnSmChnNotice(ISmartChannelSetup* channel, DWORD value) = 0;
  virtual HRESULT OnSmChnSendReady(ISmartChannelSetup* channel) = 0;

 protected:
  ~ISmartChannelSink() = default;
};

// The set-up side: configuration, listening connectors and connecting.
struct ZV_INTERFACE ISmartChannelSetup : IUnknown {
  static constexpr IID iid = "{703BD1B0-47DC-42A0-948C-5058F305C717}"_guid;
  // E_ACCESSDENIED when another sink is set.
  virtual HRESULT AdviseSetupSink(ISmartChannelSetupSink* sink) = 0;
  virtual HRESULT UnadviseSetupSink(ISmartChannelSetupSink* sink) = 0;
  // Once; registers the session with the channel manager.
  virtual HRESULT SetConfig(ILongConnectionConfig* config) = 0;
  // Rebuilds the strategies from the configuration.
  virtual HRESULT NotifyConfigChanged() = 0;
  // The requesting side, after the handshake; the outcome arrives through ISmartChannelSink.
  virtual HRESULT Connect() = 0;
  // Connector 0 without bind info prepares this side's listening connectors (S_FALSE when
  // none was prepared); otherwise starts the peer's connector of that id.
  virtual HRESULT PreConnect(WORD connectorId, IBuffer* bindInfo) = 0;

 protected:
  ~ISmartChannelSetup() = default;
};

// The data side.
struct ZV_INTERFACE ISmartChannel : IUnknown {
  static constexpr IID iid = "{EE794AE0-1D95-4356-AA16-61357D5201F9}"_guid;
  // Moves to a channel of the next priority level; `strategy` may hold a new switch
  // strategy ("arCnnStrategyConfig") and "bRollback".
  virtual HRESULT SwitchChn(IBaseData* strategy) = 0;
  // Makes a held channel of that connection type current and drops the others.
  virtual HRESULT SwitchToConnector(WORD connectionType) = 0;
  // sendInfo: the "..._SendInfo" keys of SendInfoKey.
  virtual HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) = 0;
  virtual HRESULT Advise(ISmartChannelSink* sink) = 0;
  virtual HRESULT Unadvise(ISmartChannelSink* sink) = 0;
  virtual HRESULT Close() = 0;
  // SmartChannelState.
  virtual HRESULT GetState(int* state) = 0;

 protected:
  ~ISmartChannel() = default;
};

// A new smart channel in state 0 (Initial), with one reference for the caller; its other
// interface comes by QueryInterface.
[[nodiscard]] ZV_TEST_API HRESULT CreateSmartChannel(ISmartChannelSetup** setup);
