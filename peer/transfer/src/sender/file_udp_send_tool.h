// The send tool of a UDP channel: on a real LAN it probes whether 10000-byte chunks get
// through (falling back to 1000 bytes), elsewhere it offers 1000-byte chunks at once; the
// chunks go out unreliably as the sliding window allows, and the peer's acknowledgements
// fill a bitmap until every chunk is there.
#pragma once

#include <memory>

#include "helpers/bound_method.h"
#include "sender/file_send_tool.h"
#include "udp_slide_window.h"

namespace peerway {

class CChunkBitmap;

class CFileUdpSendTool final : public CFileSendToolBase, private SlideWindowOwner {
 public:
  static constexpr UINT kProbeTimerId = 1;
  static constexpr UINT kProbeMs = 2000;
  static constexpr UINT kReadFailureTimerId = 2;

  CFileUdpSendTool();
  ~CFileUdpSendTool() override;

  void SetOptions(bool redundantAcks, bool lanLargeChunks, bool inLan) override;
  [[nodiscard]] bool Start(FileSendToolOwner* owner, CFileReader* reader, SendToolState initialState,
                           WORD targetVersion) override;
  // The window paces the chunks.
  void OnSendReady() override {}
  void Pause() override;
  void Resume() override;
  void Retire() override;

 private:
  void SendChunk(DWORD index) override;
  // The window is inside its own call: the transfer ends from a timer of the tool's.
  void OnReadFailure() override;
  void OnTimer(UINT id);
  // Runs the window from the first chunk not yet acknowledged.
  void StartWindow();
  void OnOfferReply(const FileMessage& message) override;
  void OnChunkAck(const FileMessage& message) override;
  void OnTailReply() override;
  void OnControl(const FileMessage& message) override;
  // The chunk's bit is set now: counts it and takes it off the window without a sample.
  void TakeRunAck(DWORD index);

  bool m_redundantAcks = false;
  bool m_lanLargeChunks = false;
  int m_lastControlSeq = -1;
  std::unique_ptr<CChunkBitmap> m_acknowledged;
  CFileUdpSlideWindow m_window;
  ComPtr<CTimerAdapter<CFileUdpSendTool>> m_timer;
};

}  // namespace peerway
