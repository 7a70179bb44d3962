// The frame engine of a stream: cuts outgoing frames into numbered payload packets of the
// agreed size, and puts incoming packets back together into frames, reporting a frame lost
// when it does not complete while later ones do, or when nothing more arrives for a second.
#pragma once

#include <map>

#include <QByteArray>

#include "helpers/bound_method.h"
#include "port/com.h"
#include "port/visibility.h"
#include "stream_packets.h"

namespace peerway {

class StreamHost;

class ZV_TEST_API CStreamFrameEngine {
 public:
  // Silence after which pending frames are given up, as timer kFrameTimerId.
  static constexpr UINT kFrameTimerId = 120;
  static constexpr UINT kFrameWaitMs = 1000;
  // At most this many frames are put together at once; a further one gives up the oldest.
  static constexpr std::size_t kMaxPendingBlocks = 8;

  CStreamFrameEngine(StreamHost& host, StreamEnd end);
  ~CStreamFrameEngine();
  CStreamFrameEngine(const CStreamFrameEngine&) = delete;
  CStreamFrameEngine& operator=(const CStreamFrameEngine&) = delete;

  // From the ready report: frames are cut from now on.
  void SetReady(DWORD packetSize, DWORD peerUin);
  DWORD PacketSize() const { return m_packetSize; }

  // Sends the frame as info.dwBlockSeqNum, cut into packets of the agreed size. False (and
  // nothing sent) before the size is agreed or when the frame needs more than 256 packets.
  bool SendFrame(const BYTE* data, DWORD length, const StreamFrameInfo& info);

  // A received payload packet ("wCmd" 45).
  void OnPayloadPacket(const BYTE* data, DWORD length);

  std::size_t PendingBlockCount() const { return m_blocks.size(); }

 private:
  struct Block {
    WORD packetCount = 0;
    std::map<WORD, StreamPayloadPacket> packets;  // by wPacketSeqNum; the first of a number kept
    int waits = 0;
    bool Complete() const { return packets.size() == packetCount; }
  };
  using Blocks = std::map<DWORD, Block>;

  bool AddPacket(StreamPayloadPacket&& packet);
  void ProcessStep();
  void Deliver(Blocks::iterator block);
  void ReportLost(Blocks::iterator block);
  void WaitForMore();
  void OnTimer(UINT id);

  StreamHost& m_host;
  const StreamEnd m_end;
  DWORD m_packetSize = 0;
  DWORD m_peerUin = 0;
  Blocks m_blocks;
  DWORD m_nextExpected = 0;
  ComPtr<CTimerAdapter<CStreamFrameEngine>> m_timer;
};

}  // namespace peerway
