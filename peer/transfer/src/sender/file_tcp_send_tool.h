// The send tool of a TCP channel: offers the file at once with 10000-byte chunks and sends
// the chunks in order, one each time the connection is ready to send.
#pragma once

#include "sender/file_send_tool.h"

namespace peerway {

class CFileTcpSendTool final : public CFileSendToolBase {
 public:
  // Only the LAN flag is kept; the channel decides nothing here.
  void SetOptions(bool redundantAcks, bool lanLargeChunks, bool inLan) override;
  [[nodiscard]] bool Start(FileSendToolOwner* owner, CFileReader* reader, SendToolState initialState,
                           WORD targetVersion) override;
  bool OnRecv(const FileMessage& message) override;
  void OnSendReady() override;
  void Pause() override;
  void Resume() override;

 private:
  // One chunk (or the tail after the last one) when running after the offer was answered.
  void Pump();
  void OnOfferReply(const FileMessage& message) override;
  void OnChunkAck(const FileMessage& message) override;
  void OnTailReply() override;
  void OnControl(const FileMessage& message) override;

  DWORD m_next = 0;       // the chunk to send next
  DWORD m_nextAcked = 0;  // the chunk the next acknowledgement should name
};

}  // namespace peerway
