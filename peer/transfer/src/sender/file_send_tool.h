// The sender's side of one transfer over one channel of a long connection: what the TCP and
// UDP send tools share (packets out, the reply awaited, state, progress and speed) and what
// they ask of the file sender that owns them.
#pragma once

#include <memory>

#include <QByteArray>

#include "file_packets.h"

namespace peerway {

class CFileReader;

// The file sender, as its send tool sees it.
class FileSendToolOwner {
 public:
  // The packet over the long connection; false when it was not taken.
  virtual bool SendPacket(const SendInfo& carriage, const QByteArray& packet) = 0;
  virtual void OnToolStarted() = 0;
  virtual void OnToolProgress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) = 0;
  virtual void OnToolPaused() = 0;
  virtual void OnToolResumed() = 0;
  // Ends the transfer: the owner retires the tool, which must do nothing more afterwards.
  virtual void OnToolFinished(DWORD result) = 0;

 protected:
  ~FileSendToolOwner() = default;
};

enum class SendToolState { kRunning = 1, kPaused = 2, kStopped = 3 };

// A received raw message, as the tools look at it.
struct FileMessage {
  WORD command = 0;
  WORD seq = 0;
  const BYTE* data = nullptr;
  DWORD length = 0;
};

class CFileSendToolBase : public std::enable_shared_from_this<CFileSendToolBase> {
 public:
  virtual ~CFileSendToolBase();
  CFileSendToolBase(const CFileSendToolBase&) = delete;
  CFileSendToolBase& operator=(const CFileSendToolBase&) = delete;

  virtual void SetOptions(bool redundantAcks, bool lanLargeChunks, bool inLan) = 0;
  // False without owner or reader, or in the stopped state.
  [[nodiscard]] virtual bool Start(FileSendToolOwner* owner, CFileReader* reader, SendToolState initialState,
                                   WORD targetVersion) = 0;
  // True when the message was a file packet of this transfer; its replies and controls go to
  // the handlers below.
  virtual bool OnRecv(const FileMessage& message);
  virtual void OnSendReady() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;

  SendToolState State() const { return m_state; }
  DWORD Transferred() const { return m_transferred; }
  // Stops every timer and forgets the owner: the transfer ended.
  virtual void Retire();

 protected:
  CFileSendToolBase();

  bool Running() const { return m_state == SendToolState::kRunning; }
  DWORD Cookie() const;
  // Takes the head of a file packet of this transfer; false for anything else.
  bool DecodeOwnHead(const FileMessage& message, FilePacketHead& head) const;

  bool SendControl(FileControlCode code);
  bool SendSizeConfirm(bool probe);
  bool SendShake();
  // Running only; a read failure ends the transfer with result 4 (onReadFailure).
  bool SendFileChunk(DWORD index);
  bool SendOver(bool reliable);
  // Adds to the transferred count; as the start base, restarts the speed measurement.
  void Count(DWORD amount, bool asBase);
  void Finish(DWORD result);
  // Ends the transfer with result 4; a tool whose chunks a timer sends ends it later.
  virtual void OnReadFailure();

  // The replies and controls of this transfer.
  void OnSizeConfirmReply(const FileMessage& message);
  virtual void OnOfferReply(const FileMessage& message) = 0;
  virtual void OnChunkAck(const FileMessage& message) = 0;
  virtual void OnTailReply() = 0;
  virtual void OnControl(const FileMessage& message) = 0;

  FileSendToolOwner* m_owner = nullptr;
  CFileReader* m_reader = nullptr;
  SendToolState m_state = SendToolState::kRunning;
  FileEnd m_end = FileEnd::kTcpSender;
  bool m_inLan = false;
  DWORD m_chunkSize = 0;
  // The reply type awaited; 0 while none is.
  BYTE m_awaited = 0;
  bool m_handShaken = false;

 private:
  bool Send(FilePacketType type, const QByteArray& packet, FileEnd end);

  DWORD m_transferred = 0;
  DWORD m_startBase = 0;
  DWORD m_startTick = 0;
  QByteArray m_chunk;
};

}  // namespace peerway
