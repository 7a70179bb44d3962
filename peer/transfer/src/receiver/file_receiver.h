// CFileReceiver: receives one file at a time from the peer of a long connection. The caller
// binds the connection, may ask whether an offer can be resumed, and accepts it into a folder
// or to a full path; the receiver tool of the connection's channel does the protocol and the
// caller hears of the offer, progress, pauses and the end through its sinks.
#pragma once

#include <memory>

#include <QString>

#include "interfaces/peer_file_transfer.h"
#include "network/sink_list.h"
#include "port/visibility.h"
#include "receiver/file_receiver_tool_base.h"
#include "regain_records.h"
#include "shared/buffer.h"

namespace peerway {

template <typename Owner>
class CLongCnnSinkAdapter;
class CFileReceiverTool;

// The free bytes on the volume of a path (all ones when unknown). Tests put their own in
// place of Storage's; null puts Storage's back.
using FreeSpaceQuery = UINT64 (*)(const QString& path);
ZV_TEST_API void SetFreeSpaceQuery(FreeSpaceQuery query);

class ZV_TEST_API CFileReceiver : public ComObject<CFileReceiver, SingleThreadCount, IFileReceiver>,
                                  private FileReceiverToolOwner {
 public:
  CFileReceiver();

  HRESULT QueryResume(BSTR name, DWORD fileSize, IBuffer* identity, BOOL* resumable, DWORD* resumableLength) override;
  HRESULT Accept(BSTR folder, BSTR path, DWORD* reason, BSTR* target) override;
  HRESULT Advise(IFileReceiverSink* sink) override;
  HRESULT Unadvise(IFileReceiverSink* sink) override;
  HRESULT SetLongConnection(ILongConnection* connection) override;
  HRESULT GetFileSize(DWORD* size) override;
  HRESULT GetReceivedSize(DWORD* size) override;
  HRESULT Pause() override;
  HRESULT Resume() override;

 protected:
  ~CFileReceiver() override;

 private:
  struct PendingAcceptance {
    bool given = false;
    QString folder;
    QString path;
  };

  // The tool, once the connection has a channel.
  void CreateTool();
  DWORD FileSize() const;
  HRESULT OnRecvData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length);
  HRESULT OnConnectionEvent(ILongConnection* connection, DWORD event, IBaseData* info);

  bool SendFilePacket(BYTE type, const QByteArray& packet) override;
  void OnFileOffered(const QString& name, DWORD fileSize, bool resumable, DWORD resumableLength) override;
  void OnTransferProgress(DWORD fileSize, DWORD received, DWORD startBase, DWORD speed) override;
  void OnTransferPaused() override;
  void OnTransferResumed() override;
  void OnTransferComplete(DWORD result, IBaseData* data) override;
  bool TakePendingAcceptance(QString& name, DWORD& fileSize, QString& folder, QString& path) override;

  ComPtr<ILongConnection> m_connection;
  ComPtr<CLongCnnSinkAdapter<CFileReceiver>> m_connectionSink;
  CCallbackSinkList<IFileReceiverSink> m_sinks;
  DWORD m_targetUin = 0;
  DWORD m_sessionId = 0;
  // The offer as the caller learned of it (QueryResume).
  QString m_offerName;
  DWORD m_offerSize = 0;
  CBuffer m_offerIdentity;
  PendingAcceptance m_pending;
  CRegainRecords m_records;
  std::unique_ptr<CFileReceiverTool> m_tool;
};

}  // namespace peerway
