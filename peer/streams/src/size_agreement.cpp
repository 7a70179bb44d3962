// The packet-size agreement of a stream.
#include "size_agreement.h"

#include "common/timer.h"
#include "shared/base_data.h"
#include "shared/byte_stream.h"
#include "shared/module_log.h"
#include "stream_host.h"

namespace peerway {
namespace {

constexpr DWORD kLanPacketSize = 10000;
constexpr DWORD kMediumPacketSize = 8000;
constexpr DWORD kWanPacketSize = 1000;

bool IsAgreeableSize(DWORD size) {
  return size == kLanPacketSize || size == kMediumPacketSize || size == kWanPacketSize;
}

// The size at the start of a command's data; false when it holds fewer than 4 bytes.
bool SizeOf(const StreamCommandPacket& command, DWORD& size) {
  CByteStream stream;
  return command.hasData && stream.SetData(command.data.constData(), DWORD(command.data.size()), true) &&
         stream.ReadU32(&size, true);
}

}  // namespace

CStreamSizeAgreement::CStreamSizeAgreement(StreamHost& host, StreamEnd end, DWORD peerUin)
    : m_host(host),
      m_end(end),
      m_peerUin(peerUin),
      m_timer(CTimerAdapter<CStreamSizeAgreement>::Make(this, &CStreamSizeAgreement::OnTimer)) {}

CStreamSizeAgreement::~CStreamSizeAgreement() {
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
}

void CStreamSizeAgreement::Start(bool inLan) {
  if (!inLan) {
    Settle(kWanPacketSize);
    return;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag, u"start ,SendSizeConfirm m_bInLan[%d]", 1);
  m_probing = true;
  SendProbe(kLanPacketSize);
  (void)Timer::SetTimer(kProbeIntervalMs, m_timer.get(), kProbeTimerId);
}

bool CStreamSizeAgreement::OnStreamCommand(const StreamCommandPacket& command) {
  DWORD size = 0;
  const bool sender = m_end == StreamEnd::kSender;
  const bool known = sender ? command.command == kStreamSizeProbeAnswer
                            : command.command == kStreamSizeProbe || command.command == kStreamPacketSize;
  if (!known || !SizeOf(command, size)) return false;
  if (!IsAgreeableSize(size)) {
    if (command.command == kStreamSizeProbe)
      ModuleLog::Write(u"-", 0, u"--", 2, kStreamLogTag,
                       u"Warnning ProcessCmdSizeConfirm dwSize[%d] not in [%d][%d][%d]", size, kLanPacketSize,
                       kMediumPacketSize, kWanPacketSize);
    return false;
  }
  switch (command.command) {
    case kStreamSizeProbeAnswer:
      if (!m_probing) return false;  // an answer after the size was settled changes nothing
      (void)Timer::KillTimer(m_timer.get(), kProbeTimerId);
      m_probing = false;
      Settle(size);
      return true;
    case kStreamSizeProbe:
      m_packetSize = size;
      (void)SendCommand(kStreamSizeProbeAnswer, size, true, false);
      return true;
    default:  // kStreamPacketSize
      m_packetSize = size;
      ReportReady();
      return true;
  }
}

void CStreamSizeAgreement::SendProbe(DWORD size) { (void)SendCommand(kStreamSizeProbe, size, true, false); }

// The sending side's choice: the receiver learns it, then both report ready.
void CStreamSizeAgreement::Settle(DWORD size) {
  m_packetSize = size;
  (void)SendCommand(kStreamPacketSize, size, false, true);
  ReportReady();
}

void CStreamSizeAgreement::ReportReady() {
  ComPtr<IBaseData> ready;
  if (!BaseData::CreateData(ready.Put())) return;
  (void)ready->SetDword(u"dwPacketSize", m_packetSize);
  m_host.OnStreamEvent(StreamEvent::kReady, m_peerUin, 0, ready.get());
}

bool CStreamSizeAgreement::SendCommand(WORD command, DWORD size, bool padded, bool reliable) {
  StreamCommandPacket packet{kStreamPacketVersion, command, true, {}};
  packet.data.resize(4);
  for (int i = 0; i < 4; ++i) packet.data[i] = char(size >> (24 - 8 * i));
  if (padded) packet.data.append(qsizetype(size), '\0');
  QByteArray coded;
  ComPtr<IBaseData> sendInfo;
  const auto kind = reliable ? StreamPacketKind::kReliableCommand : StreamPacketKind::kUnreliableCommand;
  if (!EncodeStreamCommand(packet, coded) || !BaseData::CreateData(sendInfo.Put()) ||
      !WriteSendInfo(sendInfo.get(), StreamPacketCarrier(kind, m_end)))
    return false;
  return SUCCEEDED(
      m_host.SendStreamPacket(sendInfo.get(), reinterpret_cast<const BYTE*>(coded.constData()), DWORD(coded.size())));
}

void CStreamSizeAgreement::OnTimer(UINT id) {
  if (id != kProbeTimerId || !m_probing) return;
  // No answer to the probe: fall back to the smallest size and keep asking.
  (void)Timer::KillTimer(m_timer.get(), kProbeTimerId);
  SendProbe(kWanPacketSize);
  (void)Timer::SetTimer(kProbeIntervalMs, m_timer.get(), kProbeTimerId);
}

}  // namespace peerway
