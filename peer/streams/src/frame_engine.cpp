// Cutting frames into packets and putting them back together.
#include "frame_engine.h"

#include <algorithm>

#include "common/timer.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stream_host.h"

namespace peerway {
namespace {
// An incomplete oldest frame is given up at the processing step after this many waits.
constexpr int kGiveUpAfterWaits = 2;
}  // namespace

CStreamFrameEngine::CStreamFrameEngine(StreamHost& host, StreamEnd end)
    : m_host(host), m_end(end), m_timer(CTimerAdapter<CStreamFrameEngine>::Make(this, &CStreamFrameEngine::OnTimer)) {}

CStreamFrameEngine::~CStreamFrameEngine() {
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
}

void CStreamFrameEngine::SetReady(DWORD packetSize, DWORD peerUin) {
  m_packetSize = packetSize;
  m_peerUin = peerUin;
}

bool CStreamFrameEngine::SendFrame(const BYTE* data, DWORD length, const StreamFrameInfo& info) {
  if (m_packetSize == 0 || !data) return false;
  const UINT64 count = (UINT64(length) + m_packetSize - 1) / m_packetSize;
  if (count == 0 || count > kMaxPacketsPerFrame) return false;
  ComPtr<IBaseData> sendInfo;
  if (!BaseData::CreateData(sendInfo.Put()) ||
      !WriteSendInfo(sendInfo.get(), StreamPacketCarrier(StreamPacketKind::kPayload, m_end)))
    return false;
  for (WORD number = 1; number <= count; ++number) {
    const DWORD offset = DWORD(number - 1) * m_packetSize;
    const DWORD partLength = std::min(m_packetSize, length - offset);
    const StreamFrameInfo part{info.cPayloadType, WORD(count), number, info.dwBlockSeqNum};
    const QByteArray packet = EncodeStreamPayload(part, data + offset, partLength);
    (void)m_host.SendStreamPacket(sendInfo.get(), reinterpret_cast<const BYTE*>(packet.constData()),
                                  DWORD(packet.size()));
  }
  return true;
}

void CStreamFrameEngine::OnPayloadPacket(const BYTE* data, DWORD length) {
  StreamPayloadPacket packet;
  if (!DecodeStreamPayload(data, length, packet) || !AddPacket(std::move(packet))) return;
  ProcessStep();
}

bool CStreamFrameEngine::AddPacket(StreamPayloadPacket&& packet) {
  const StreamFrameInfo& info = packet.info;
  // A frame already delivered or given up takes nothing more; an older one still pending does.
  if (info.dwBlockSeqNum < m_nextExpected && !m_blocks.contains(info.dwBlockSeqNum)) return false;
  // Counts come from the peer: a frame has 1 to 256 packets, numbered from 1.
  if (info.wPacketCount == 0 || info.wPacketCount > kMaxPacketsPerFrame || info.wPacketSeqNum == 0 ||
      info.wPacketSeqNum > info.wPacketCount)
    return false;
  auto block = m_blocks.find(info.dwBlockSeqNum);
  if (block == m_blocks.end()) {
    if (m_blocks.size() >= kMaxPendingBlocks) {
      if (info.dwBlockSeqNum < m_blocks.begin()->first) return false;  // older than all it would push out
      ReportLost(m_blocks.begin());
    }
    Block fresh;
    fresh.packetCount = info.wPacketCount;
    block = m_blocks.emplace(info.dwBlockSeqNum, std::move(fresh)).first;
  } else if (block->second.packetCount != info.wPacketCount) {
    return false;
  }
  block->second.packets.try_emplace(info.wPacketSeqNum, std::move(packet));
  return true;
}

void CStreamFrameEngine::ProcessStep() {
  if (m_blocks.size() == 1) {
    if (m_blocks.begin()->second.Complete()) Deliver(m_blocks.begin());
    WaitForMore();
    return;
  }
  const DWORD oldest = m_blocks.begin()->first;
  const auto complete =
      std::find_if(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return b.second.Complete(); });
  if (complete != m_blocks.end()) {
    const bool wasOldest = complete->first == oldest;
    Deliver(complete);
    if (wasOldest) {
      WaitForMore();
      return;
    }
  }
  const auto noted = m_blocks.find(oldest);
  if (noted != m_blocks.end()) {
    if (noted->second.waits > kGiveUpAfterWaits)
      ReportLost(noted);
    else
      ++noted->second.waits;
  }
  WaitForMore();
}

// Every pending frame waits at most a second after the last packet, however many pend, so
// a peer that falls silent leaves none behind.
void CStreamFrameEngine::WaitForMore() {
  // A running timer would refuse a second registration: start it anew.
  (void)Timer::KillTimer(m_timer.get(), kFrameTimerId);
  if (!m_blocks.empty()) (void)Timer::SetOnceTimer(kFrameWaitMs, m_timer.get(), kFrameTimerId);
}

void CStreamFrameEngine::OnTimer(UINT id) {
  if (id != kFrameTimerId) return;
  // In frame order: complete ones are delivered, the others given up.
  while (!m_blocks.empty()) {
    const auto block = m_blocks.begin();
    if (block->second.Complete())
      Deliver(block);
    else
      ReportLost(block);
  }
}

void CStreamFrameEngine::Deliver(Blocks::iterator position) {
  auto node = m_blocks.extract(position);
  m_nextExpected = std::max(m_nextExpected, node.key() + 1);
  const Block& block = node.mapped();
  QByteArray joined;
  for (const auto& [number, packet] : block.packets) joined.append(packet.payload);
  ComPtr<IBaseData> frame;
  if (!BaseData::CreateData(frame.Put())) return;
  CBuffer payload(joined.constData(), DWORD(joined.size()));
  (void)frame->SetDword(u"dwSequence", node.key());
  (void)frame->SetByte(u"cPayloadType", block.packets.begin()->second.info.cPayloadType);
  (void)frame->SetMem(u"bufPayload", payload.GetBuffer());
  m_host.OnStreamFrame(m_peerUin, frame.get());
}

void CStreamFrameEngine::ReportLost(Blocks::iterator position) {
  auto node = m_blocks.extract(position);
  m_nextExpected = std::max(m_nextExpected, node.key() + 1);
  ComPtr<IBaseData> lost;
  if (!BaseData::CreateData(lost.Put())) return;
  (void)lost->SetDword(u"dwSequence", node.key());
  (void)lost->SetByte(u"cPayloadType", node.mapped().packets.begin()->second.info.cPayloadType);
  m_host.OnStreamEvent(StreamEvent::kFrameLost, m_peerUin, 0, lost.get());
}

}  // namespace peerway
