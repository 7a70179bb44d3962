// The agreement on a stream's packet size once its long connection is up. The sending side
// probes a LAN connection with 10000 bytes (falling back to 1000 every 2 s until the
// receiver answers) and takes 1000 bytes elsewhere; it then tells the receiver the size, and
// both report ready with it.
#pragma once

#include <QByteArray>

#include "helpers/bound_method.h"
#include "port/com.h"
#include "port/visibility.h"
#include "stream_packets.h"

namespace peerway {

class StreamHost;

class ZV_TEST_API CStreamSizeAgreement {
 public:
  static constexpr UINT kProbeTimerId = 120;
  static constexpr UINT kProbeIntervalMs = 2000;

  CStreamSizeAgreement(StreamHost& host, StreamEnd end, DWORD peerUin);
  ~CStreamSizeAgreement();
  CStreamSizeAgreement(const CStreamSizeAgreement&) = delete;
  CStreamSizeAgreement& operator=(const CStreamSizeAgreement&) = delete;

  // Sending side, the connection is up.
  void Start(bool inLan);
  // A command of the stream's own range from the peer: the probe (34) and the size (36) on
  // the receiving side, the probe's answer (35) on the sending side. False when it is none
  // of these or carries no size of the three.
  bool OnStreamCommand(const StreamCommandPacket& command);

  // 0 until agreed.
  DWORD PacketSize() const { return m_packetSize; }

 private:
  void SendProbe(DWORD size);
  void Settle(DWORD size);
  void ReportReady();
  bool SendCommand(WORD command, DWORD size, bool padded, bool reliable);
  void OnTimer(UINT id);

  StreamHost& m_host;
  const StreamEnd m_end;
  const DWORD m_peerUin;
  DWORD m_packetSize = 0;
  bool m_probing = false;
  ComPtr<CTimerAdapter<CStreamSizeAgreement>> m_timer;
};

}  // namespace peerway
