// One outgoing file from the request to its end: the handshake over a new long connection,
// the connection (by itself, or on the per-peer kernel's word for a manual one) with a
// 40-second time-out, and Peerway's file sender moving the bytes.
#pragma once

#include "kernels/transfer_kernel_base.h"

namespace talkpane {

class CFileSenderKernel final : public TransferKernelBase {
 public:
  CFileSenderKernel(const TransferEnvironment& environment, DWORD uin, DWORD cookie);
  ~CFileSenderKernel() override;

  // False with *result set when the file cannot be offered.
  bool Start(const QString& path, int* result, bool manualConnect, DWORD delayMs, const GUID& app);
  void SendRequest();
  // Starts the manual connection of a send the peer accepted.
  void Connect();
  void Cancel();
  void Close();
  void Report();
  void Complete(int result, IBaseData* data) override;

  const QString& Path() const { return m_path; }
  IFileSender* Sender() const { return m_sender.get(); }

 private:
  void OnHandShake(DWORD event, IBaseData* data);
  void OnConnectionEvent(DWORD event);
  void OnSessionClosed(DWORD reason);
  void OnTimer(UINT id);
  void OnAccepted();
  void OnProgress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed);
  void ArmConnectTimeOut();
  ComPtr<IBaseData> BuildRequest();
  DWORD FileSize() const;

  QString m_path;
  bool m_manualConnect = false;
  DWORD m_lastProgressTick = 0;
  ComPtr<IFileSender> m_sender;
  ComPtr<SenderSink> m_senderSink = SenderSink::Make();
};

}  // namespace talkpane
