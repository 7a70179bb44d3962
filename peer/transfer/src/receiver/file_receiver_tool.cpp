// The receiver's side of the file-transfer packets.
#include "receiver/file_receiver_tool.h"

#include "common/timer.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "interfaces/peer_file_transfer.h"
#include "port/messages.h"
#include "receiver/file_writer.h"
#include "receiver/receiver_tool_log_tag.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

// The raw messages that may carry file packets.
constexpr WORD kPlainRawMessage = 17;

// The command between the two raw ones, kRawMessageAck, is left out: it is the connection's own
// acknowledgement.
bool CarriesFilePackets(WORD command) {
  return command == kPlainRawMessage || command == CMD_LT_RAW_MSG || command == kUnreliableRawMessage;
}

UINT64 NowSeconds() { return GetTickCount() / 1000; }

}  // namespace

CFileReceiverTool::CFileReceiverTool()
    : m_timer(CTimerAdapter<CFileReceiverTool>::Make(this, &CFileReceiverTool::OnTimer)) {}

CFileReceiverTool::~CFileReceiverTool() {
  // Detached first, so that a tick already on its way cannot call into a tool that is being
  // destroyed.
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
}

// Works only on an offer that is waiting, so a second acceptance fails. The file is opened before
// the sender gets an answer, because the answer starts the data. The result speaks for the opening
// alone: if AnswerOffer then fails, that is reported through Finish.
HRESULT CFileReceiverTool::Accept(const QString& name, DWORD fileSize, const QString& folder, const QString& path,
                                  DWORD* reason) {
  if (State() != ReceiveState::kOffered) return E_FAIL;
  const HRESULT opened = OpenTemporaryFile(name, fileSize, folder, path, reason);
  if (SUCCEEDED(opened)) AnswerOffer();
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Accept [%s] SID[%u] toUin[%u]", BaseData::Wide(path),
                   SessionId(), TargetUin());
  return opened;
}

// Outside kReceiving this sends nothing and still returns S_OK. Chunks already under way are still
// taken while paused, since IsTransferring covers both states.
HRESULT CFileReceiverTool::Pause() {
  if (State() == ReceiveState::kReceiving) {
    (void)Send(PT_CONTROL, EncodeControl(m_cookie, kControlPause));
    SetState(ReceiveState::kPaused);
  }
  return S_OK;
}

HRESULT CFileReceiverTool::Resume() {
  if (State() == ReceiveState::kPaused) {
    (void)Send(PT_CONTROL, EncodeControl(m_cookie, kControlResume));
    SetState(ReceiveState::kReceiving);
  }
  return S_OK;
}

void CFileReceiverTool::OnChannelReady() {
  // Starts the order of controls afresh, so sequence numbers seen on the earlier channel cannot
  // make a control on this one look late.
  m_controls = CReceivedControlOrder();
  int type = -1;
  // A failed query keeps the earlier type. The value takes effect at the next AnswerOffer, which
  // decides on the repeat timer.
  if (SUCCEEDED(Config()->GetProtocolType(&type))) m_protocolType = type;
}

void CFileReceiverTool::Finish(DWORD result) {
  (void)Timer::KillTimer(m_timer.get(), 0);
  FinishTransfer(result);
}

// E_FAIL means the message is no file packet. S_OK means it was consumed, even if its content was
// then ignored.
HRESULT CFileReceiverTool::OnRecv(IBaseData* header, const BYTE* data, DWORD length) {
  if (!header || !data || length == 0) return E_INVALIDARG;
  WORD command = 0;
  WORD seq = 0;
  (void)header->GetWord(PeerHeaderKey::kCmd, &command);
  (void)header->GetWord(PeerHeaderKey::kSeq, &seq);
  FilePacketHead head;
  if (!CarriesFilePackets(command) || !DecodeFilePacketHead(data, length, head)) return E_FAIL;
  // Probes and offers are handled before the cookie check because they may carry a cookie this
  // tool has not yet adopted.
  if (head.type == PT_SIZE_CONFIRM) {
    OnSizeConfirm(head, data, length);
    return S_OK;
  }
  if (head.type == PT_SHAKE) {
    OnOffer(head, data, length);
    return S_OK;
  }
  // Cookie 0 means no offer has been taken, as NextTransferCookie never yields 0. Packets with
  // another cookie belong to another transfer and are dropped quietly.
  if (m_cookie == 0 || head.cookie != m_cookie) return S_OK;
  switch (head.type) {
    case PT_DATA:
      OnChunk(data, length);
      break;
    case PT_OVER:
      OnTail(data, length);
      break;
    case PT_CONTROL:
      OnControl(seq, data, length);
      break;
    default:
      break;
  }
  return S_OK;
}

// Answers with the probe's own cookie and leaves the transfer state alone, since a probe may come
// before the offer. A probe for 8000 gets a reply of 9 + 8000 bytes, one for 9000 gets none.
void CFileReceiverTool::OnSizeConfirm(const FilePacketHead& head, const BYTE* data, DWORD length) {
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Recv PT_SIZE_CONFIRM");
  DWORD size = 0;
  if (!DecodeSizeConfirm(data, length, size)) return;
  QByteArray reply;
  // Only the three sizes are answered: the answer is padded with as many bytes.
  if (!EncodeSizeConfirmReply(head.cookie, size, reply)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"警告：包大小确认收到的：dwSize[%d] not in [%d][%d][%d]",
                     size, kLargeChunkSize, kMediumChunkSize, kSmallChunkSize);
    return;
  }
  (void)Send(PT_RE_SIZE_CONFIRM, reply);
}

// The cookie decides the case. The current one again is a repeat, answered only if the file is
// already being transferred. A different one is ignored while a transfer is open and starts a new
// transfer once the last has finished.
void CFileReceiverTool::OnOffer(const FilePacketHead& head, const BYTE* data, DWORD length) {
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Recv PT_SHAKE");
  FileOffer offer;
  if (!DecodeOffer(data, length, offer)) return;
  if (m_cookie != 0 && head.cookie == m_cookie) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"收到了通道切换的握手信息");
    if (IsTransferring()) AnswerOffer();  // the sender starts over on a new channel
    return;
  }
  if (m_cookie != 0 && State() != ReceiveState::kFinished) return;
  m_cookie = head.cookie;
  m_offer = offer;
  const QByteArray identity = offer.identity.ToBytes();
  DWORD resumableLength = 0;
  const bool resumable =
      TakeOffer(offer.fileName, offer.fileSize, CBuffer(identity.constData(), DWORD(identity.size())), resumableLength);
  // Has to come before the stored acceptance is tried, because Accept refuses in any other state.
  SetState(ReceiveState::kOffered);
  QString name;
  DWORD fileSize = 0;
  QString folder;
  QString path;
  // The caller has already decided, so the sinks are not asked about this offer; a failed
  // acceptance ends the transfer with its reason as the result.
  if (Owner()->TakePendingAcceptance(name, fileSize, folder, path)) {
    DWORD reason = FileAcceptReason::kSuccess;
    if (FAILED(Accept(name, fileSize, folder, path, &reason))) Finish(reason);
    return;
  }
  Owner()->OnFileOffered(offer.fileName, offer.fileSize, resumable, resumable ? resumableLength : 0);
}

// Needs an open writer: Accept has just opened it, or IsTransferring has checked it.
void CFileReceiverTool::AnswerOffer() {
  if (!Writer()->SetFileInfo(m_offer.fileSize, m_offer.chunkSize, m_offer.chunkCount)) {
    Finish(FileTransferResult::kFileError);
    return;
  }
  // The sender continues after the whole chunks on disk: 3 chunks of 10000 bytes give start index
  // 3 and a progress base of 30000.
  const DWORD start = Writer()->WholeChunks();
  StartProgress(start * m_offer.chunkSize);
  // An acknowledgement from before this answer must not be repeated by the timer.
  m_lastAck.clear();
  (void)Send(PT_RE_SHAKE, EncodeOfferReply(m_cookie, {m_offer.chunkSize, start}));
  SetState(ReceiveState::kReceiving);
  (void)Timer::KillTimer(m_timer.get(), kAckRepeatTimerId);
  // Repeats run only for protocol type 0. The timer was stopped just above, so a switch to another
  // type leaves none running.
  if (m_protocolType == 0) (void)Timer::SetTimer(kAckRepeatMs, m_timer.get(), kAckRepeatTimerId);
}

// OnChunk and OnTail use the writer without a null check of their own and rely on this one.
bool CFileReceiverTool::IsTransferring() const {
  return Writer() && (State() == ReceiveState::kReceiving || State() == ReceiveState::kPaused);
}

// Takes full chunks only; a shorter remainder has to come as PT_OVER. An ignored chunk is
// acknowledged like a written one, while a failed write returns before the acknowledgement, so the
// sender is not told of data that was not stored.
void CFileReceiverTool::OnChunk(const BYTE* data, DWORD length) {
  FileChunk chunk;
  if (!IsTransferring() || !DecodeChunk(data, length, chunk) || chunk.length != Writer()->ChunkSize()) return;
  switch (Writer()->AddData(chunk.index, chunk.bytes, chunk.length)) {
    case CFileWriter::Take::kTaken:
      ReportProgress(false);
      break;
    case CFileWriter::Take::kWriteFailed:
      Finish(FileTransferResult::kFileError);
      return;
    case CFileWriter::Take::kIgnored:
      break;
  }
  const FileChunkAck ack{Writer()->ChunkSize(), chunk.index, RunEndBefore(Writer()->Received(), chunk.index)};
  m_lastAck = EncodeChunkAck(m_cookie, ack);
  (void)Send(PT_RE_DATA, m_lastAck);
}

void CFileReceiverTool::OnTail(const BYTE* data, DWORD length) {
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Recv PT_OVER");
  FileTail tail;
  // DecodeTail refuses a tail longer than the packet, and the comparison here also refuses surplus
  // bytes. A 25000-byte file in chunks of 10000 ends with index 2 and 5000 bytes, a packet of
  // 5013.
  if (!IsTransferring() || !DecodeTail(data, length, tail) || tail.length != length - kOverPacketHeadSize ||
      tail.index != Writer()->ChunkCount())
    return;
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"收到文件最后一个包: TargetUin[%u] SID[%u]", TargetUin(),
                   SessionId());
  switch (Writer()->AddOver(tail.index, tail.bytes, tail.length)) {
    case CFileWriter::Take::kTaken:
      // Acknowledged only now: the sender counts the file delivered once it hears this.
      (void)Send(PT_RE_OVER, EncodeTailReply(m_cookie));
      ReportProgress(true);
      Finish(FileTransferResult::kSuccess);
      break;
    case CFileWriter::Take::kWriteFailed:
      Finish(FileTransferResult::kFileError);
      break;
    case CFileWriter::Take::kIgnored:
      // The end came before every chunk: the file stays with its record for a resume.
      Finish(FileTransferResult::kReceiverBroken);
      break;
  }
}

void CFileReceiverTool::OnControl(WORD seq, const BYTE* data, DWORD length) {
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Recv PT_CONTROL");
  BYTE code = 0;
  if (!DecodeControl(data, length, code)) return;
  const UINT64 now = NowSeconds();
  if (m_controls.IsLate(seq, now)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag,
                     u"ProcessCmdControl recv the  late Cmd[%d] Seq[%d]<=[%d],Ignore it", code, seq,
                     m_controls.LastSeq());
    return;
  }
  // Recorded even if the state below does not change, so that an older control arriving afterwards
  // can still be recognised as late.
  m_controls.Applied(seq, now);
  // Only a real change is passed on: a second pause while paused tells the owner nothing.
  if (code == kControlPause && State() == ReceiveState::kReceiving) {
    SetState(ReceiveState::kPaused);
    Owner()->OnTransferPaused();
  } else if (code == kControlResume && State() == ReceiveState::kPaused) {
    SetState(ReceiveState::kReceiving);
    Owner()->OnTransferResumed();
  }
}

bool CFileReceiverTool::Send(FilePacketType type, const QByteArray& packet) {
  return Owner()->SendFilePacket(type, packet);
}

// Gives the sender another chance to hear the latest acknowledgement. Nothing is sent until a
// chunk has arrived since the last AnswerOffer; a pause does not stop the repeats.
void CFileReceiverTool::OnTimer(UINT id) {
  if (id == kAckRepeatTimerId && !m_lastAck.isEmpty() && State() != ReceiveState::kFinished)
    (void)Send(PT_RE_DATA, m_lastAck);
}

}  // namespace peerway
