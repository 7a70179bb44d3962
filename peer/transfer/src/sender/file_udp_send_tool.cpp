/*
 * Sends a file in datagrams that may be lost, repeated or reordered, with a bitmap as the record
 * of what the peer has. Start sends a size probe or the offer; the offer's reply creates the
 * bitmap and starts the window, which calls back through SendChunk. OnChunkAck sets bits and
 * counts bytes before it passes the acknowledgement to the window, because the window reads the
 * same bitmap to choose further chunks. When the last bit is set the window stops and the tail
 * goes out, whose reply finishes the transfer. Pauses stop the window but keep the bitmap.
 */
#include "sender/file_udp_send_tool.h"

#include "chunk_bitmap.h"
#include "common/timer.h"
#include "interfaces/peer_file_transfer.h"
#include "sender/file_reader.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr const char16_t* kUdpSendToolTag = u"CFileUdpSendTool";
// The window's ring holds less than 64 KiB of chunk data.
constexpr DWORD kWindowBytes = 65535;
// A run end acknowledges the chunks up to this many below it as well.
constexpr DWORD kRunLength = 5;

}  // namespace

CFileUdpSendTool::CFileUdpSendTool()
    : m_timer(CTimerAdapter<CFileUdpSendTool>::Make(this, &CFileUdpSendTool::OnTimer)) {}

CFileUdpSendTool::~CFileUdpSendTool() {
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
}

void CFileUdpSendTool::SetOptions(bool redundantAcks, bool lanLargeChunks, bool inLan) {
  m_redundantAcks = redundantAcks;
  m_lanLargeChunks = lanLargeChunks;
  m_inLan = inLan;
}

bool CFileUdpSendTool::Start(FileSendToolOwner* owner, CFileReader* reader, SendToolState initialState, WORD) {
  if (!owner || !reader || initialState == SendToolState::kStopped) return false;
  m_owner = owner;
  m_reader = reader;
  m_end = FileEnd::kUdpSender;
  // On a LAN the chunk size is probed first, and the timer covers a probe that gets no answer;
  // elsewhere the offer goes out directly with the small size.
  if (m_inLan) {
    m_chunkSize = m_lanLargeChunks ? kLargeChunkSize : kMediumChunkSize;
    ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"start ,SendSizeConfirm m_bInLan[%d]", 1);
    (void)SendSizeConfirm(true);
    (void)Timer::SetOnceTimer(kProbeMs, m_timer.get(), kProbeTimerId);
  } else {
    m_chunkSize = kSmallChunkSize;
    ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"start ,SendShakeCmd m_bInLan[%d]", 0);
    (void)SendShake();
  }
  m_state = initialState;
  return true;
}

void CFileUdpSendTool::OnReadFailure() {
  // State and window stop at once, so no further chunk is read while the 1-ms timer is pending.
  m_state = SendToolState::kStopped;
  m_window.Stop();
  (void)Timer::SetOnceTimer(1, m_timer.get(), kReadFailureTimerId);
}

void CFileUdpSendTool::OnTimer(UINT id) {
  if (id == kReadFailureTimerId) {
    // Finishing lets the sender drop the tool: keep it until this call is over.
    const std::shared_ptr<CFileSendToolBase> keep = shared_from_this();
    Finish(FileTransferResult::kFileError);
    return;
  }
  // A probe unanswered for 2000 ms falls back to the small size and is repeated at that interval
  // until another reply is awaited or the handshake is done; a tick that comes later does nothing.
  if (id != kProbeTimerId || m_handShaken || m_awaited != PT_RE_SIZE_CONFIRM) return;
  m_chunkSize = kSmallChunkSize;
  (void)SendSizeConfirm(true);
  (void)Timer::SetOnceTimer(kProbeMs, m_timer.get(), kProbeTimerId);
}

void CFileUdpSendTool::OnOfferReply(const FileMessage& message) {
  FileOfferReply reply;
  if (m_awaited != PT_RE_SHAKE || !DecodeOfferReply(message.data, message.length, reply) ||
      reply.chunkSize != m_chunkSize || reply.startIndex > m_reader->ChunkCount())
    return;
  ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"Recv PT_RE_SHAKE");
  m_handShaken = true;
  m_owner->OnToolStarted();
  if (!m_owner) return;  // the start ended the transfer
  const DWORD chunkCount = m_reader->ChunkCount();
  if (chunkCount > 0) {
    m_acknowledged = std::make_unique<CChunkBitmap>(chunkCount);
    // A start index of 3 marks chunks 0 to 2 as already there. Index 0 must be kept out, as 0 - 1
    // would wrap to the largest DWORD.
    if (reply.startIndex > 0) m_acknowledged->SetRange(0, reply.startIndex - 1);
    Count(reply.startIndex * m_chunkSize, true);
    // When the peer already holds every chunk, control falls through to the tail, as it does for
    // an empty file.
    if (!m_acknowledged->AllSet()) {
      // Set even while paused, because StartWindow refuses to run in a later Resume unless chunk
      // acknowledgements are awaited.
      m_awaited = PT_RE_DATA;
      if (Running()) StartWindow();
      return;
    }
  }
  (void)SendOver(true);
}

// Each start reads the bitmap afresh, so after a pause only missing chunks go out. The ring size
// is 65535 divided by the chunk size: 65 for 1000-byte chunks, 6 for 10000-byte ones.
void CFileUdpSendTool::StartWindow() {
  if (m_awaited != PT_RE_DATA || !m_acknowledged || m_acknowledged->AllSet()) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"StartSlidWnd");
  (void)m_window.Start(this, m_acknowledged.get(), kWindowBytes / m_chunkSize);
}

void CFileUdpSendTool::TakeRunAck(DWORD index) {
  (void)m_window.MarkAcked(index);
  (void)m_acknowledged->Set(index);
  Count(m_chunkSize, false);
}

void CFileUdpSendTool::OnChunkAck(const FileMessage& message) {
  FileChunkAck ack;
  if (m_awaited != PT_RE_DATA || !m_acknowledged || !DecodeChunkAck(message.data, message.length, ack) ||
      ack.chunkSize != m_chunkSize)
    return;
  // Bytes are counted only if the bit was clear, so a repeated acknowledgement does not add them
  // twice.
  if (!m_acknowledged->Test(ack.index) && m_acknowledged->Set(ack.index)) Count(m_chunkSize, false);
  if (!m_owner) return;
  if (ack.runEnd != kNoRunEnd && ack.runEnd < m_acknowledged->BitCount()) {
    // With redundant acknowledgements a run end of 8 covers chunks 4 to 8; without them, or with a
    // run end below 4, it covers just itself.
    const DWORD first = m_redundantAcks && ack.runEnd >= kRunLength - 1 ? ack.runEnd - (kRunLength - 1) : ack.runEnd;
    for (DWORD index = first; index <= ack.runEnd && m_owner; ++index)
      if (!m_acknowledged->Test(index)) TakeRunAck(index);
  }
  if (!m_owner) return;
  if (m_acknowledged->AllSet()) {
    m_window.Stop();
    (void)SendOver(true);
    return;
  }
  (void)m_window.OnAck(ack.index);
}

void CFileUdpSendTool::OnTailReply() {
  if (m_awaited != PT_RE_OVER) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"Recv PT_RE_OVER");
  Finish(FileTransferResult::kSuccess);
}

void CFileUdpSendTool::OnControl(const FileMessage& message) {
  BYTE code = 0;
  if (!DecodeControl(message.data, message.length, code)) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag, u"Recv PT_CONTROL");
  // Datagrams can overtake each other, and an old pause must not undo a newer resume: after
  // sequence 4, a late 3 is dropped. The starting value of -1 lets sequence 0 through.
  if (int(message.seq) <= m_lastControlSeq) {
    ModuleLog::Write(u"-", 0, u"--", 2, kUdpSendToolTag,
                     u"ProcessCmdControl recv the  late Cmd[%d] Seq[%d]<=[%d],Ignore it", int(code), int(message.seq),
                     m_lastControlSeq);
    return;
  }
  m_lastControlSeq = message.seq;
  if (code == kControlPause && Running()) {
    m_state = SendToolState::kPaused;
    m_window.Stop();
    m_owner->OnToolPaused();
  } else if (code == kControlResume && m_state == SendToolState::kPaused) {
    m_state = SendToolState::kRunning;
    StartWindow();
    if (m_owner) m_owner->OnToolResumed();
  } else if (code == kControlStop && m_state != SendToolState::kStopped) {
    m_state = SendToolState::kStopped;
    m_window.Stop();
  }
}

void CFileUdpSendTool::SendChunk(DWORD index) { (void)SendFileChunk(index); }

void CFileUdpSendTool::Pause() {
  if (!Running()) return;
  (void)SendControl(kControlPause);
  m_state = SendToolState::kPaused;
  // Acknowledgements that arrive during the pause still set their bits, so Resume does not send
  // those chunks again.
  m_window.Stop();
}

void CFileUdpSendTool::Resume() {
  if (m_state != SendToolState::kPaused) return;
  (void)SendControl(kControlResume);
  m_state = SendToolState::kRunning;
  StartWindow();
}

void CFileUdpSendTool::Retire() {
  m_window.Stop();
  (void)Timer::KillTimer(m_timer.get(), 0);
  CFileSendToolBase::Retire();
}

}  // namespace peerway
