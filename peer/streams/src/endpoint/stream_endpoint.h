// What the two ends of a media stream share: the application's sink, the long connection and
// its call-back object, the packet-size agreement and the frame engine, the frame counter,
// the run state with the end reason, and the handling of what the peer sends (frames, the
// stream's own commands, the application's commands). CStreamSender and CStreamReceiver add
// how their stream starts and what the connection's events mean to them.
#pragma once

#include <memory>

#include "frame_engine.h"
#include "port/com.h"
#include "size_agreement.h"
#include "stream_host.h"
#include "stream_packets.h"

struct IBaseData;
struct IBuffer;
struct ILongConnection;
struct IStreamSink;

namespace peerway {

template <typename Owner>
class CLongCnnSinkAdapter;

// Run states of a stream.
namespace StreamRunState {
inline constexpr int kInitial = 0;
inline constexpr int kAccepting = 2;  // receiver
inline constexpr int kAccepted = 3;   // the peer accepted (sender), the accept went out (receiver)
inline constexpr int kConnected = 4;
inline constexpr int kEnded = 7;
}  // namespace StreamRunState

// The end reasons the application sees, of either end.
namespace StreamEndReason {
inline constexpr DWORD kTimedOut = 1;  // the request was never acknowledged
inline constexpr DWORD kServerRejected = 2;
inline constexpr DWORD kAcceptNotDelivered = 3;
inline constexpr DWORD kCancelled = 4;
inline constexpr DWORD kRefused = 5;
inline constexpr DWORD kEndedHere = 6;  // closed, refused or cancelled by this end
inline constexpr DWORD kConnectorsTimedOut = 8;
inline constexpr DWORD kConnectionLost = 25;
}  // namespace StreamEndReason

class CStreamEndpoint : private StreamHost {
 public:
  CStreamEndpoint(const CStreamEndpoint&) = delete;
  CStreamEndpoint& operator=(const CStreamEndpoint&) = delete;

 protected:
  explicit CStreamEndpoint(StreamEnd end);
  ~CStreamEndpoint();

  // The component object, kept alive while the connection's call-backs run.
  virtual IUnknown* Identity() = 0;
  virtual void OnHandShake(DWORD event, IBaseData* info) = 0;
  virtual void OnConnection(DWORD event) = 0;
  virtual void OnClosed(DWORD reason) = 0;

  void SetSink(IStreamSink* sink);
  // Keeps the connection and listens to it; the earlier one is let go.
  void Bind(ILongConnection* connection);
  // Lets the connection go: no more call-backs, closed.
  void DropConnection();
  // The frame numbered with the frame counter, cut into packets once the size is agreed.
  HRESULT SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info);
  // An application command (65 to 128), sent reliably.
  HRESULT SendCommand(WORD command, IBuffer* data);
  // Ends the stream once: the connection is let go and the sink hears reason and data.
  void End(DWORD reason, IBaseData* data = nullptr);
  // The peer cancelled: ends with kConnectorsTimedOut when its cancel says no connector got
  // through, else with kCancelled (logging `cancelledLog`, a "TargetUin SID" format).
  void EndCancelledByPeer(IBaseData* info, const char16_t* cancelledLog);
  // The agreement on the packet size, made on first use.
  CStreamSizeAgreement& Agreement();

  ILongConnection* Connection() const { return m_connection.get(); }
  int m_runState = StreamRunState::kInitial;
  DWORD m_endReason = 0;
  DWORD m_targetUin = 0;
  DWORD m_sessionId = 0;

 private:
  HRESULT OnConnectionClosed(ILongConnection* connection, DWORD reason);
  HRESULT OnData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length);
  HRESULT OnEvent(ILongConnection* connection, DWORD event, IBaseData* info);
  HRESULT OnConnectionHandShake(ILongConnection* connection, DWORD event, IBaseData* info);
  void OnCommand(const BYTE* data, DWORD length);

  HRESULT SendStreamPacket(IBaseData* sendInfo, const BYTE* data, DWORD length) override;
  void OnStreamEvent(DWORD code, DWORD peerUin, DWORD reason, IBaseData* data) override;
  void OnStreamFrame(DWORD peerUin, IBaseData* frame) override;

  const StreamEnd m_end;
  ComPtr<IStreamSink> m_sink;
  ComPtr<ILongConnection> m_connection;
  ComPtr<CLongCnnSinkAdapter<CStreamEndpoint>> m_connectionSink;
  CStreamFrameEngine m_frames;
  std::unique_ptr<CStreamSizeAgreement> m_agreement;
  DWORD m_frameCounter = 0;
};

}  // namespace peerway
