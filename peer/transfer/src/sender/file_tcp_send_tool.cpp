/*
 * Sends a file as one offer, then chunks in index order, then a closing tail. Start sends the
 * offer, OnOfferReply takes the first chunk to send from the peer's answer, and each ready event
 * then lets Pump pass on one chunk, or the tail when no chunk is left. Acknowledgements move the
 * progress count but do not drive the sending; the reply to the tail ends the transfer with
 * success. A pause from either side makes Pump return early, so m_next keeps the place to go on
 * from.
 */
#include "sender/file_tcp_send_tool.h"

#include "interfaces/peer_file_transfer.h"
#include "packet_carrier.h"
#include "sender/file_reader.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr const char16_t* kTcpSendToolTag = u"CFileTcpSendTool";

}  // namespace

void CFileTcpSendTool::SetOptions(bool, bool, bool inLan) { m_inLan = inLan; }

bool CFileTcpSendTool::Start(FileSendToolOwner* owner, CFileReader* reader, SendToolState initialState, WORD) {
  // A tool may start paused: the offer still goes out, but Pump holds the chunks back until a
  // resume.
  if (!owner || !reader || initialState == SendToolState::kStopped) return false;
  m_owner = owner;
  m_reader = reader;
  m_end = FileEnd::kTcpSender;
  m_chunkSize = kLargeChunkSize;
  m_state = initialState;
  (void)SendShake();
  return true;
}

bool CFileTcpSendTool::OnRecv(const FileMessage& message) {
  FilePacketHead head;
  // A head that does not decode is only logged, kRawMessageAck excepted; the message goes to the
  // base class either way.
  if (!DecodeFilePacketHead(message.data, message.length, head) && message.command != kRawMessageAck)
    ModuleLog::Write(u"-", 0, u"--", 2, kTcpSendToolTag, u"LCERROR\tDecodeHead\twCmd=0x%x", unsigned(message.command));
  return CFileSendToolBase::OnRecv(message);
}

void CFileTcpSendTool::OnOfferReply(const FileMessage& message) {
  FileOfferReply reply;
  if (m_awaited != PT_RE_SHAKE || !DecodeOfferReply(message.data, message.length, reply) ||
      reply.chunkSize != m_chunkSize)
    return;
  ModuleLog::Write(u"-", 0, u"--", 2, kTcpSendToolTag, u"Recv PT_RE_SHAKE");
  // A start past the end would count more than the file holds.
  if (reply.startIndex > m_reader->ChunkCount()) return;
  m_owner->OnToolStarted();
  if (!m_owner) return;  // the start ended the transfer
  // An empty file has no chunk to pump, so its tail goes out from here.
  if (m_reader->ChunkCount() == 0) {
    m_handShaken = true;
    (void)SendOver(false);
    return;
  }
  // The peer may already hold the first chunks: a start index of 3 makes chunk 3 the next to send
  // and counts 30000 bytes as done.
  m_next = m_nextAcked = reply.startIndex;
  Count(reply.startIndex * m_chunkSize, true);
  m_handShaken = true;
  if (Running()) Pump();
}

void CFileTcpSendTool::OnChunkAck(const FileMessage& message) {
  FileChunkAck ack;
  if (m_awaited != PT_RE_DATA || !DecodeChunkAck(message.data, message.length, ack) || ack.chunkSize != m_chunkSize)
    return;
  // Only chunks sent so far can have arrived.
  if (ack.index < m_nextAcked || ack.index >= m_next) return;
  // An acknowledgement covers the chunks up to its index: with m_nextAcked at 3, index 5 counts 3
  // chunks, or 30000 bytes, and 6 is expected next.
  const DWORD newlyAcked = ack.index - m_nextAcked + 1;
  m_nextAcked = ack.index + 1;
  Count(m_chunkSize * newlyAcked, false);
}

void CFileTcpSendTool::OnTailReply() {
  if (m_awaited != PT_RE_OVER) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kTcpSendToolTag, u"Recv PT_RE_OVER");
  // The tail's reply also stands for chunks not acknowledged so far, so the remainder is counted
  // before the end is reported.
  if (m_reader->FileSize() > Transferred()) Count(m_reader->FileSize() - Transferred(), false);
  Finish(FileTransferResult::kSuccess);
}

void CFileTcpSendTool::OnControl(const FileMessage& message) {
  BYTE code = 0;
  if (!DecodeControl(message.data, message.length, code)) return;
  ModuleLog::Write(u"-", 0, u"--", 2, kTcpSendToolTag, u"Recv PT_CONTROL");
  if (code == kControlPause && Running()) {
    m_state = SendToolState::kPaused;
    m_owner->OnToolPaused();
  } else if (code == kControlResume && m_state == SendToolState::kPaused) {
    m_state = SendToolState::kRunning;
    Pump();
    // Pump may have ended the transfer and cleared the owner.
    if (m_owner) m_owner->OnToolResumed();
  } else if (code == kControlStop && m_state != SendToolState::kStopped) {
    m_state = SendToolState::kStopped;
  }
}

void CFileTcpSendTool::OnSendReady() { Pump(); }

void CFileTcpSendTool::Pump() {
  if (!Running() || !m_handShaken || m_awaited == PT_RE_OVER) return;
  if (m_next == m_reader->ChunkCount()) {
    (void)SendOver(false);
    return;
  }
  // A chunk the connection did not take goes out again, whole, at the next ready event.
  if (SendFileChunk(m_next)) ++m_next;
}

void CFileTcpSendTool::Pause() {
  if (!Running()) return;
  (void)SendControl(kControlPause);
  m_state = SendToolState::kPaused;
}

void CFileTcpSendTool::Resume() {
  if (m_state != SendToolState::kPaused) return;
  (void)SendControl(kControlResume);
  m_state = SendToolState::kRunning;
  Pump();
}

}  // namespace peerway
