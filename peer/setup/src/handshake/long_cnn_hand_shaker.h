// One handshake over one road, the login server's command 22: builds and sends the request,
// reply, refusal and cancel bodies, takes the server's acknowledgements and the peer's pushes
// (0xff12 reply, 0xff13 cancel or refusal), keeps the handshake's state and reports every step
// to its owner. Main thread only.
#pragma once

#include <memory>

#include "interfaces/peer_handshake.h"
#include "port/guid.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct IBuffer;

namespace peerway {

template <typename Owner>
class CCsReplyAdapter;
template <typename Owner>
class CCsReceiverAdapter;
class CLongCnnHandShaker;

// What a handshaker reports to its owner: the HandShakerEvent codes.
struct ZV_INTERFACE ILongCnnHandShakerSink : IUnknown {
  static constexpr IID iid = "{74B81344-9E13-44A0-8C63-18A52DD9EA77}"_guid;
  virtual HRESULT OnHandShakerReport(CLongCnnHandShaker* source, DWORD event, IBaseData* data) = 0;

 protected:
  ~ILongCnnHandShakerSink() = default;
};

// The handshaker's states.
namespace HandShakerState {
inline constexpr DWORD kIdle = 0;
inline constexpr DWORD kRequestSent = 1;
inline constexpr DWORD kRequestDelivered = 2;
inline constexpr DWORD kIncomingTaken = 3;
inline constexpr DWORD kReplySent = 4;
inline constexpr DWORD kPeerAccepted = 5;
inline constexpr DWORD kRefusalSent = 6;
inline constexpr DWORD kRefusalDelivered = 7;
inline constexpr DWORD kPeerRefused = 8;
inline constexpr DWORD kIgnored = 9;
inline constexpr DWORD kCancelSent = 10;
inline constexpr DWORD kCancelledByPeer = 11;
}  // namespace HandShakerState

// Shared, so that a report may drop the handshaker while its own call-back still runs.
class ZV_TEST_API CLongCnnHandShaker final : public std::enable_shared_from_this<CLongCnnHandShaker> {
 public:
  explicit CLongCnnHandShaker(ServiceSource services);
  ~CLongCnnHandShaker();
  CLongCnnHandShaker(const CLongCnnHandShaker&) = delete;
  CLongCnnHandShaker& operator=(const CLongCnnHandShaker&) = delete;

  [[nodiscard]] HRESULT SetOwner(ILongCnnHandShakerSink* owner);
  // config: the connection's configuration data object; extensions: the context extensions.
  [[nodiscard]] HRESULT Request(IBaseData* config, IBaseData* extensions);
  [[nodiscard]] HRESULT AcceptIncoming(IBuffer* body, IBaseData* pushHeader, IBaseData** request, IBaseData** context);
  [[nodiscard]] HRESULT Reply(IBaseData* config, IBaseData* extensions);
  // reason: "bufwCancelReason" (optional).
  [[nodiscard]] HRESULT Refuse(IBaseData* reason);
  [[nodiscard]] HRESULT Ignore(IBaseData* unused);
  // reason: "wCancelType" (1 when absent) and "bufwCancelReason" (optional).
  [[nodiscard]] HRESULT Cancel(IBaseData* reason);
  [[nodiscard]] HRESULT GetInfo(GUID* application, DWORD* sessionId, DWORD* peerUin, DWORD reserved) const;
  [[nodiscard]] HRESULT GetPeerUin(DWORD* peerUin) const;

  [[nodiscard]] DWORD SessionId() const { return m_sessionId; }

 private:
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnPush(DWORD command, IBaseData* header, IBuffer* body);
  void OnAcknowledged(IBaseData* request, bool delivered, IBaseData* failure);
  void OnPeerReply(IBaseData* reply);
  void OnPeerCancel(IBaseData* cancel);

  // The handshake body of sub-command 1 or 2 with this side's address, a new temporary key and
  // the restrictions of `config` (0 where it has none); null when the network environment
  // cannot be asked.
  [[nodiscard]] ComPtr<IBaseData> BuildHandshake(WORD subCommand, DWORD peerUin, DWORD sessionId,
                                                 const GUID& application, IBaseData* config, IBaseData* extensions);
  [[nodiscard]] ComPtr<IBaseData> BuildCancel(WORD characterType, WORD cancelType, IBaseData* reason);
  // Hands the command to the login connection; S_OK only when it was queued.
  [[nodiscard]] HRESULT Send(IBaseData* request);
  void WithdrawPending();
  [[nodiscard]] bool Subscribe(DWORD pushCommand);
  void Unsubscribe();
  void Report(DWORD event, IBaseData* data);

  ServiceSource m_services;
  ComPtr<ILongCnnHandShakerSink> m_owner;
  ComPtr<CCsReplyAdapter<CLongCnnHandShaker>> m_replySink;
  ComPtr<CCsReceiverAdapter<CLongCnnHandShaker>> m_pushSink;
  bool m_subscribed = false;
  ComPtr<IBaseData> m_request;  // the last command sent
  DWORD m_peerUin = 0;
  DWORD m_sessionId = 0;
  GUID m_application{};
  DWORD m_state = HandShakerState::kIdle;
};

}  // namespace peerway
