/*
 * Runs the part of a sending transfer that TCP and UDP tools share: it picks out the incoming
 * packets of its own transfer, hands them to handlers and builds the outgoing ones. A valid size
 * reply leads straight to the offer; the derived tools decide when chunks and the tail follow.
 * m_awaited names the reply that the last request waits for. Packets leave through Send and the
 * owner, and the end of a transfer is reported through Finish.
 */
#include "sender/file_send_tool.h"

#include "interfaces/peer_file_transfer.h"
#include "port/messages.h"
#include "sender/file_reader.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr const char16_t* kSendToolTag = u"CFileSendToolBase";

}  // namespace

CFileSendToolBase::CFileSendToolBase() : m_startTick(GetTickCount()) {}
CFileSendToolBase::~CFileSendToolBase() = default;

// Without an owner, DecodeOwnHead refuses later messages and Send refuses packets, so a retired
// tool that someone still holds stays silent.
void CFileSendToolBase::Retire() {
  m_owner = nullptr;
  m_state = SendToolState::kStopped;
}

DWORD CFileSendToolBase::Cookie() const { return m_reader ? m_reader->Cookie() : 0; }

bool CFileSendToolBase::DecodeOwnHead(const FileMessage& message, FilePacketHead& head) const {
  return m_owner && m_reader && DecodeFilePacketHead(message.data, message.length, head) &&
         head.cookie == m_reader->Cookie();
}

bool CFileSendToolBase::OnRecv(const FileMessage& message) {
  FilePacketHead head;
  if (!DecodeOwnHead(message, head)) return false;
  switch (head.type) {
    case PT_RE_SIZE_CONFIRM:
      OnSizeConfirmReply(message);
      break;
    case PT_RE_SHAKE:
      // A repeated answer (the receiver answers each offer it hears again) starts nothing
      // again, not even while a refused tail keeps the answer awaited.
      if (!m_handShaken) OnOfferReply(message);
      break;
    case PT_RE_DATA:
      OnChunkAck(message);
      break;
    case PT_RE_OVER:
      OnTailReply();
      break;
    case PT_CONTROL:
      OnControl(message);
      break;
    default:
      break;
  }
  return true;
}

void CFileSendToolBase::OnSizeConfirmReply(const FileMessage& message) {
  DWORD size = 0;
  // Once SendShake has set m_awaited to PT_RE_SHAKE, a repeated size reply stops here and cannot
  // change the chunk size already offered.
  if (m_awaited != PT_RE_SIZE_CONFIRM || !DecodeSizeConfirm(message.data, message.length, size)) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kSendToolTag, u"Recv PT_RE_SIZE_CONFIRM");
  if (!IsValidChunkSize(size)) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"收到错误的Size值！");
    return;
  }
  m_chunkSize = size;
  (void)SendShake();
}

bool CFileSendToolBase::Send(FilePacketType type, const QByteArray& packet, FileEnd end) {
  if (!m_owner || packet.isEmpty()) return false;
  const SendInfo carriage = FilePacketCarrier(type, end);
  if (carriage.bNeedReply)
    ModuleLog::Write(u"-", 0, u"--", 2, kSendToolTag, u"Send CMD_LT_RAW_MSG wCmd[%d]", int(type));
  return m_owner->SendPacket(carriage, packet);
}

bool CFileSendToolBase::SendControl(FileControlCode code) {
  if (!m_owner || !m_reader) return false;
  return Send(PT_CONTROL, EncodeControl(Cookie(), code), m_end);
}

bool CFileSendToolBase::SendSizeConfirm(bool probe) {
  if (!m_owner || !m_reader) return false;
  QByteArray packet;
  if (!EncodeSizeConfirm(Cookie(), m_chunkSize, probe, packet)) return false;
  // Set ahead of Send, so that a reply handled during that call already finds itself awaited.
  m_awaited = PT_RE_SIZE_CONFIRM;
  return Send(PT_SIZE_CONFIRM, packet, m_end);
}

bool CFileSendToolBase::SendShake() {
  if (!m_reader) return false;
  ModuleLog::Write(u"-", 0, u"--", 2, kSendToolTag, u"SendShakeCmd size[%d]", int(m_chunkSize));
  FileOffer offer;
  // SetChunkSize has to come before the offer is filled, because it sets the chunk count read
  // below. The first Identity call reads through the file's content to digest it.
  if (!m_reader->SetChunkSize(m_chunkSize) || !m_reader->Identity(offer.identity)) return false;
  offer.fileSize = m_reader->FileSize();
  offer.chunkCount = m_reader->ChunkCount();
  offer.chunkSize = m_chunkSize;
  offer.fileName = m_reader->FileName();
  QByteArray packet;
  if (!EncodeOffer(Cookie(), offer, packet)) return false;
  m_awaited = PT_RE_SHAKE;
  return Send(PT_SHAKE, packet, m_end);
}

bool CFileSendToolBase::SendFileChunk(DWORD index) {
  if (!Running() || !m_reader) return false;
  if (m_chunk.size() < qsizetype(m_chunkSize)) m_chunk.resize(m_chunkSize);
  DWORD length = 0;
  // The length check also catches the tail's index: ReadChunk accepts it but gives fewer bytes
  // than a chunk, and the tail may go out only through SendOver.
  if (!m_reader->ReadChunk(index, reinterpret_cast<BYTE*>(m_chunk.data()), length) || length != m_chunkSize) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"发文件时，遇到文件读取错误！");
    OnReadFailure();
    return false;
  }
  m_awaited = PT_RE_DATA;
  return Send(PT_DATA, EncodeChunk(Cookie(), index, reinterpret_cast<const BYTE*>(m_chunk.constData()), length), m_end);
}

bool CFileSendToolBase::SendOver(bool reliable) {
  if (!Running() || !m_reader) return false;
  if (m_chunk.size() < qsizetype(m_chunkSize)) m_chunk.resize(m_chunkSize);
  const DWORD index = m_reader->ChunkCount();
  DWORD length = 0;
  // The length is not checked, because a file that divides evenly into chunks rightly gives 0
  // here.
  if (!m_reader->ReadChunk(index, reinterpret_cast<BYTE*>(m_chunk.data()), length)) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"LCLog", u"发文件时，遇到文件读取错误！");
    OnReadFailure();
    return false;
  }
  const BYTE before = m_awaited;
  m_awaited = PT_RE_OVER;
  // The carriage of the UDP sender's tail is the reliable one.
  if (Send(PT_OVER, EncodeTail(Cookie(), index, reinterpret_cast<const BYTE*>(m_chunk.constData()), length),
           reliable ? FileEnd::kUdpSender : FileEnd::kTcpSender))
    return true;
  // A tail the connection did not take is not awaited: the tool sends it again.
  m_awaited = before;
  return false;
}

// Speed is the average since the last base. With a base of 1000 and 9000 transferred 4 seconds
// later it is (9000 - 1000) / 4 = 2000 per second; before a full second has passed, the amount
// itself stands in and nothing is divided by 0.
void CFileSendToolBase::Count(DWORD amount, bool asBase) {
  m_transferred += amount;
  const DWORD now = GetTickCount();
  DWORD speed = amount;
  if (asBase) {
    m_startBase = amount;
    m_startTick = now;
    speed = 0;
  } else if (const DWORD seconds = (now - m_startTick) / 1000; seconds > 0) {
    speed = (m_transferred - m_startBase) / seconds;
  }
  // The count grows in every state, but only a running tool reports it.
  if (Running() && m_owner && m_reader)
    m_owner->OnToolProgress(m_reader->FileSize(), m_transferred, m_startBase, speed);
}

void CFileSendToolBase::OnReadFailure() { Finish(FileTransferResult::kFileError); }

void CFileSendToolBase::Finish(DWORD result) {
  // The state changes first, so SendFileChunk and SendOver already refuse work while the owner is
  // ending the transfer.
  m_state = SendToolState::kStopped;
  if (FileSendToolOwner* owner = m_owner) owner->OnToolFinished(result);
}

}  // namespace peerway
