// The file sender component: sends one file at a time to the peer of a long connection,
// through a send tool made for the channel the connection uses (TCP or UDP) and made anew
// when the connection switches channels, and tells its call-backs of the start, progress,
// pauses and the end.
#pragma once

#include <memory>
#include <vector>

#include "helpers/peer_identity.h"
#include "interfaces/peer_file_transfer.h"
#include "port/visibility.h"
#include "sender/file_send_tool.h"

namespace peerway {

template <typename Owner>
class CLongCnnSinkAdapter;
class CFileReader;

class ZV_TEST_API CFileSender : public ComObject<CFileSender, SingleThreadCount, IFileSender>,
                                private FileSendToolOwner {
 public:
  // Tests put fakes of the network environment in front of the core.
  explicit CFileSender(ServiceSource services = PlatformService);

  HRESULT Advise(IFileSenderSink* sink) override;
  HRESULT Unadvise(IFileSenderSink* sink) override;
  HRESULT PrepareFile(BSTR path, DWORD* reason) override;
  HRESULT GetFileHash(IBuffer* hash) override;
  HRESULT GetFileSize(DWORD* size) override;
  HRESULT SetLongConnection(ILongConnection* connection) override;
  HRESULT SendFile(BSTR path, DWORD* reason) override;
  HRESULT GetTransferredSize(DWORD* size) override;
  HRESULT GetStartCount(DWORD* size) override;
  HRESULT Pause() override;
  HRESULT Resume() override;

 protected:
  ~CFileSender() override;

 private:
  // The long connection's call-backs.
  HRESULT OnConnectionClosed(ILongConnection* connection, DWORD reason);
  HRESULT OnRecvData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length);
  HRESULT OnConnectionEvent(ILongConnection* connection, DWORD event, IBaseData* info);

  // The tool's call-backs.
  bool SendPacket(const SendInfo& carriage, const QByteArray& packet) override;
  void OnToolStarted() override;
  void OnToolProgress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) override;
  void OnToolPaused() override;
  void OnToolResumed() override;
  void OnToolFinished(DWORD result) override;

  DWORD Prepare(const QString& path);
  void DropFile();
  // A tool for the connection's present channel, in the state of the one it replaces.
  [[nodiscard]] bool StartTool();
  // Whether the channel is a LAN that is not this machine's own Internet address.
  void Finish(DWORD result);
  void DetachConnection();
  template <typename Call>
  void Notify(Call call);

  ServiceSource m_services;
  ComPtr<ILongConnection> m_connection;
  ComPtr<CLongCnnSinkAdapter<CFileSender>> m_connectionSink;
  std::vector<ComPtr<IFileSenderSink>> m_sinks;
  bool m_sending = false;
  DWORD m_targetUin = 0;
  DWORD m_sessionId = 0;
  WORD m_targetVer = 0;
  std::unique_ptr<CFileReader> m_reader;
  // Shared with the calls into it, so that a transfer that ends inside one does not take the
  // tool from under its own feet.
  std::shared_ptr<CFileSendToolBase> m_tool;
  DWORD m_startCount = 0;
};

}  // namespace peerway
