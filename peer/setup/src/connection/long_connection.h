// One long connection: a session with one peer for one application. It runs the handshake
// through a smart handshaker, then lets its smart channel connect with the connector lists it
// builds, and gives the application one set of phase-checked operations, one data path and
// one set of events.
//
// Everything runs on the main thread except Send on a connection made for cross-thread
// sending: from another thread, a reliable send is queued and leaves from the main thread on
// the next 50 ms tick, an unreliable one leaves at once.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "connection/connection_environment.h"
#include "connection/protocol_extension.h"
#include "helpers/locked_sinks.h"
#include "helpers/permission_mask.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"

struct ILongConnectionRegistry;
struct ISmartChannel;
struct ISmartChannelSetup;
struct ISmartHandShaker;
namespace peerway {
template <typename Owner>
class CTimerAdapter;
}  // namespace peerway

// Permission bits of the phase-checked operations.
namespace LongCnnPermission {
inline constexpr unsigned kConnect = 0;
inline constexpr unsigned kCancel = 1;
inline constexpr unsigned kAccept = 2;
inline constexpr unsigned kRefuse = 3;
inline constexpr unsigned kStartManualConnect = 4;
inline constexpr unsigned kPassiveSetUp = 5;
}  // namespace LongCnnPermission

// Sessions at or after this many seconds from the last relay stamp try direct paths again.
inline constexpr DWORD kQuickRelaySeconds = 1800;

class ZV_TEST_API CLongConnection : public ComObject<CLongConnection, AtomicCount, ILongConnection, ClassInfoStub> {
 public:
  // A connection with its configuration and smart channel; mode 1 also starts the send-queue
  // timer. `registry` (the manager's quick-relay table) may be null.
  [[nodiscard]] static HRESULT Create(const peerway::ConnectionEnvironment& environment,
                                      ILongConnectionRegistry* registry, DWORD mode, ComPtr<CLongConnection>& made);

  // ILongConnection
  HRESULT Advise(ILongConnectionSink* sink) override;
  HRESULT Unadvise(ILongConnectionSink* sink) override;
  HRESULT Close() override;
  HRESULT GetConfig(ILongConnectionConfig** config) override;
  HRESULT GetState(DWORD* state) override;
  HRESULT Connect(DWORD reserved, IBaseData* request) override;
  HRESULT Cancel(IBaseData* cancelInfo) override;
  HRESULT Accept(DWORD reserved, IBaseData* acceptData) override;
  HRESULT Refuse(IBaseData* refuseInfo) override;
  HRESULT StartManualConnect() override;
  HRESULT Send(IBaseData* sendInfo, const BYTE* data, DWORD length) override;
  HRESULT Reserved(DWORD value) override;
  HRESULT SwitchConnector(WORD connectionType, DWORD reserved) override;

  // The answering side's start from a parked request: takes the handshaker, the peer's Uin,
  // its handshake facts and its connector information (from the extension's
  // "buf02_LONGCNN_PROTOCOL_EXT").
  [[nodiscard]] HRESULT PassiveSetUp(ISmartHandShaker* handShaker, IBaseData* request, IBaseData* extension);
  [[nodiscard]] HRESULT SetSessionId(DWORD sessionId);
  [[nodiscard]] peerway::PermissionMask Permissions() const { return m_permissions; }

 private:
  class HandShakeSink;
  class ChannelSetupSink;
  class ChannelSink;
  struct QueuedSend {
    ComPtr<IBaseData> info;
    CBuffer data;
  };
  friend class ComObject<CLongConnection, AtomicCount, ILongConnection, ClassInfoStub>;

  CLongConnection(const peerway::ConnectionEnvironment& environment, ILongConnectionRegistry* registry);
  ~CLongConnection() override;

  [[nodiscard]] HRESULT Init(DWORD mode);
  void OnTimer(UINT id);

  // Handshake.
  [[nodiscard]] HRESULT PrepareConnectors();
  [[nodiscard]] HRESULT SendRequest(bool fromTimer);
  [[nodiscard]] HRESULT SendAccept();
  [[nodiscard]] HRESULT SendCancel();
  void DropHandShaker();
  void OnHandShakerEvent(DWORD event, DWORD sessionId, IBaseData* data);
  void OnPeerAccepted(IBaseData* data);
  [[nodiscard]] ComPtr<IBaseData> ConfigData() const;

  // Connector information.
  HRESULT OnConnectorInfo(WORD kind, IBuffer* info);
  void ReadPeerExtension(IBaseData* holder);
  void PreConnectPeer();

  // Smart channel events.
  void OnChannelConnected(IBaseData* info, bool switched);
  void OnChannelBroken();
  void OnChannelSendReady();
  void OnChannelData(IBaseData* header, const BYTE* data, DWORD length);
  void OnChannelClosed(DWORD reason);
  void DropSmartChannel();
  [[nodiscard]] ComPtr<ISmartChannel> DataChannel() const;

  // Quick server relay.
  [[nodiscard]] bool UseQuickRelay() const;
  void NoteRelayUse();

  // Cross-thread sending.
  void FlushSendQueue();

  // Sink notifications, outside the sink list's lock.
  void NotifyHandShake(DWORD event, IBaseData* info);
  void NotifyConnection(DWORD event, IBaseData* info);

  peerway::ConnectionEnvironment m_environment;
  ComPtr<ILongConnectionRegistry> m_registry;
  ComPtr<ILongConnectionConfig> m_config;
  ComPtr<ISmartChannelSetup> m_smartSetup;
  ComPtr<ISmartChannel> m_smartChannel;  // guarded by m_sendLock: Send reads it from any thread
  ComPtr<ISmartHandShaker> m_handShaker;
  ComPtr<HandShakeSink> m_handShakeSink;
  ComPtr<ChannelSetupSink> m_setupSink;
  ComPtr<ChannelSink> m_channelSink;
  ComPtr<peerway::CTimerAdapter<CLongConnection>> m_timerSink;

  peerway::LockedSinks<ILongConnectionSink> m_sinks;

  peerway::PermissionMask m_permissions = 0;
  bool m_started = false;
  bool m_sendPermitted = false;
  DWORD m_state = LongCnnState::kIdle;
  ComPtr<IBaseData> m_request;
  bool m_collecting = false;
  peerway::ConnectorInfoMap m_ownConnectors;
  peerway::PeerExtension m_peer;

  bool m_crossThread = false;
  std::thread::id m_creatorThread;
  mutable std::mutex m_sendLock;
  std::vector<QueuedSend> m_sendQueue;
};
