// The receiving end of the file-transfer packets on the connection's current channel: it
// answers the size probe and the offer, writes the chunks through the writer and
// acknowledges each one, takes the tail, and follows the peer's pause and resume. Over TCP
// the latest acknowledgement is repeated every 200 ms until the transfer ends.
#pragma once

#include <QByteArray>

#include "control_order.h"
#include "file_packets.h"
#include "helpers/bound_method.h"
#include "receiver/file_receiver_tool_base.h"

namespace peerway {

class ZV_TEST_API CFileReceiverTool final : public CFileReceiverToolBase {
 public:
  static constexpr UINT kAckRepeatTimerId = 1;
  static constexpr UINT kAckRepeatMs = 200;

  CFileReceiverTool();
  ~CFileReceiverTool();

  // The caller's acceptance of the offer: opens the temporary file and answers the offer
  // with the chunk to start from. Only while an offer waits (E_FAIL, reason unchanged).
  HRESULT Accept(const QString& name, DWORD fileSize, const QString& folder, const QString& path, DWORD* reason);
  HRESULT Pause();
  HRESULT Resume();
  // A raw message of the connection; header: "wCmd", "wSeq", "cSubCmd", "dwFromUin".
  HRESULT OnRecv(IBaseData* header, const BYTE* data, DWORD length);
  // A new channel carries the connection.
  void OnChannelReady();
  void Finish(DWORD result);

 private:
  void OnSizeConfirm(const FilePacketHead& head, const BYTE* data, DWORD length);
  void OnOffer(const FilePacketHead& head, const BYTE* data, DWORD length);
  void OnChunk(const BYTE* data, DWORD length);
  void OnTail(const BYTE* data, DWORD length);
  void OnControl(WORD seq, const BYTE* data, DWORD length);
  // The offer's answer: the writer takes its chunking and PT_RE_SHAKE names the start.
  void AnswerOffer();
  bool IsTransferring() const;
  bool Send(FilePacketType type, const QByteArray& packet);
  void OnTimer(UINT id);

  DWORD m_cookie = 0;  // 0 until the first offer
  FileOffer m_offer;
  int m_protocolType = -1;  // 0 TCP
  CReceivedControlOrder m_controls;
  QByteArray m_lastAck;
  ComPtr<CTimerAdapter<CFileReceiverTool>> m_timer;
};

}  // namespace peerway
