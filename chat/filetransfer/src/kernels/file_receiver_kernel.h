// One incoming file: the request taken from the peer's long connection, the security
// centre's verdict, the user's acceptance (possibly delayed) or refusal, and Peerway's file
// receiver writing the bytes.
#pragma once

#include "kernels/transfer_kernel_base.h"
#include "shared/buffer.h"

namespace talkpane {

class CFileReceiverKernel final : public TransferKernelBase {
 public:
  CFileReceiverKernel(const TransferEnvironment& environment, DWORD cookie);
  ~CFileReceiverKernel() override;

  // False when the request cannot be taken; then no event was raised.
  bool OnRequest(ILongConnection* connection, IBaseData* request);
  bool Accept(const QString& folder, const QString& fullPath, int* result, DWORD delayMs, BSTR* savedPath);
  bool SendAccept();
  bool Refuse();
  void Cancel();
  void Close();
  void Report();
  void Complete(int result, IBaseData* data) override;

  // The local user's pause and resume.
  void SetRunState(int state) { m_runState = state; }
  IFileReceiver* Receiver() const { return m_receiver.get(); }

 private:
  bool ReadConfig();
  bool DecodeRequest(IBaseData* request);
  void OnHandShake(DWORD event, IBaseData* data);
  void OnConnectionEvent(DWORD event);
  void OnSessionClosed(DWORD reason);
  void RaiseRequest(DWORD receivedLength);
  void DropReceiver();

  QString m_fileName;
  QString m_saveName;
  DWORD m_fileSize = 0;
  QByteArray m_checkCode;
  ComPtr<IBaseData> m_requestInfo;
  ComPtr<IFileReceiver> m_receiver;
  ComPtr<ReceiverSink> m_receiverSink = ReceiverSink::Make();
};

}  // namespace talkpane
