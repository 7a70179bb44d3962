/*
 * Drives the sending of one file over a long connection and reports its course to the advised
 * sinks. SendFile needs a connection set beforehand; it prepares the file, or takes the one
 * PrepareFile left, and StartTool picks a TCP or UDP tool for the channel. Connection events and
 * data go on to that tool, whose packets and progress come back through the owner methods.
 * m_sending marks a transfer in progress, and Finish ends it and tells the sinks. Calls into the
 * tool can end the transfer, so the event handlers, Pause and Resume hold the tool and this object
 * meanwhile.
 */
#include "sender/file_sender.h"

#include <algorithm>
#include <cstring>

#include "helpers/long_cnn_sink_adapter.h"
#include "helpers/real_lan.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/net_env.h"
#include "packet_carrier.h"
#include "sender/file_reader.h"
#include "sender/file_tcp_send_tool.h"
#include "sender/file_udp_send_tool.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

namespace peerway {
namespace {

constexpr const char16_t* kFileSenderTag = u"CFileSender";
// "nNetType" of a channel inside one LAN.
constexpr int kLanNetType = 0;

ComPtr<ILongConnectionConfig> ConfigOf(ILongConnection* connection) {
  ComPtr<ILongConnectionConfig> config;
  if (!connection || FAILED(connection->GetConfig(config.Put()))) return {};
  return config;
}

QString Aliased(const QString& path) {
  return StorageBase::FileView::IsFileViewFile(path) ? path : QString::fromUtf16(PathAlias::OSRoot) + path;
}

}  // namespace

CFileSender::CFileSender(ServiceSource services)
    : m_services(std::move(services)),
      m_connectionSink(CLongCnnSinkAdapter<CFileSender>::Make(
          this, CLongCnnSinkAdapter<CFileSender>::Methods{&CFileSender::OnConnectionClosed, &CFileSender::OnRecvData,
                                                          &CFileSender::OnConnectionEvent})) {}

CFileSender::~CFileSender() {
  // The tool holds plain pointers to this object and to the reader, so it is retired before either
  // of them goes.
  if (m_tool) m_tool->Retire();
  m_tool.reset();
  DropFile();
  DetachConnection();
  m_connectionSink->Detach();
}

void CFileSender::DetachConnection() {
  if (m_connection) (void)m_connection->Unadvise(m_connectionSink.get());
  m_connection.reset();
}

template <typename Call>
void CFileSender::Notify(Call call) {
  // The copy holds a reference to each sink, so a sink may advise or unadvise during its call
  // without upsetting the loop. One removed meanwhile is still called in this round.
  const std::vector<ComPtr<IFileSenderSink>> sinks = m_sinks;
  for (const ComPtr<IFileSenderSink>& sink : sinks) call(sink.get());
}

HRESULT CFileSender::Advise(IFileSenderSink* sink) {
  if (!sink) return E_INVALIDARG;
  // Advising the same sink twice keeps one entry, so it hears each event once and a single
  // Unadvise removes it.
  if (std::none_of(m_sinks.begin(), m_sinks.end(), [sink](const auto& held) { return held.get() == sink; }))
    m_sinks.emplace_back(sink);
  return S_OK;
}

HRESULT CFileSender::Unadvise(IFileSenderSink* sink) {
  if (!sink) return E_INVALIDARG;
  const auto found =
      std::find_if(m_sinks.begin(), m_sinks.end(), [sink](const auto& held) { return held.get() == sink; });
  if (found != m_sinks.end()) m_sinks.erase(found);
  return S_OK;
}

void CFileSender::DropFile() {
  if (m_reader) m_reader->Close();
  m_reader.reset();
}

DWORD CFileSender::Prepare(const QString& path) {
  // The former file goes first, so after any failure below no file is prepared.
  DropFile();
  if (path.isEmpty() || !StorageBase::File::IsFileExist(Aliased(path))) return FileSendReason::kMissing;
  auto reader = std::make_unique<CFileReader>();
  const DWORD cookie = NextTransferCookie();
  if (PathUtil::GetAliasFileName(path).size() >= kMaxOfferNameUnits) return FileSendReason::kNameTooLong;
  bool tooBig = false;
  if (!reader->Open(path, cookie, tooBig)) return tooBig ? FileSendReason::kTooLarge : FileSendReason::kCannotOpen;
  if (reader->FileSize() == 0) return FileSendReason::kEmpty;
  // Kept only after every check has passed, so the reader held here has an open file of 1 to
  // 4294967295 bytes.
  m_reader = std::move(reader);
  return FileSendReason::kSuccess;
}

HRESULT CFileSender::PrepareFile(BSTR path, DWORD* reason) {
  if (!reason) return E_INVALIDARG;
  *reason = Prepare(ToQString(path));
  return *reason == FileSendReason::kSuccess ? S_OK : E_FAIL;
}

HRESULT CFileSender::GetFileHash(IBuffer* hash) {
  if (!hash) return E_INVALIDARG;
  FileIdentity identity;
  if (!m_reader || !m_reader->Identity(identity)) return E_FAIL;
  const QByteArray bytes = identity.ToBytes();
  return hash->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()));
}

HRESULT CFileSender::GetFileSize(DWORD* size) {
  if (!size) return E_INVALIDARG;
  if (!m_reader) return E_FAIL;
  *size = m_reader->FileSize();
  return S_OK;
}

HRESULT CFileSender::SetLongConnection(ILongConnection* connection) {
  if (!connection) return E_INVALIDARG;
  // This reference keeps the connection alive when the caller passes the one already held, which
  // DetachConnection releases.
  const ComPtr<ILongConnection> keep(connection);
  DetachConnection();
  m_connection = keep;
  (void)m_connection->Advise(m_connectionSink.get());
  const ComPtr<ILongConnectionConfig> config = ConfigOf(connection);
  if (!config) return E_FAIL;
  (void)config->GetTargetUin(&m_targetUin);
  (void)config->GetSessionId(&m_sessionId);
  (void)config->GetTargetVer(&m_targetVer);
  ModuleLog::Write(u"-", 0, u"--", 2, kFileSenderTag, u"SetLongConnection,SID[%u] toUin[%u]", m_sessionId, m_targetUin);
  return S_OK;
}

HRESULT CFileSender::SendFile(BSTR path, DWORD* reason) {
  if (!reason) return E_INVALIDARG;
  if (m_sending) {
    *reason = FileSendReason::kBusy;
    return E_FAIL;
  }
  const QString file = ToQString(path);
  // A file prepared under the same path is reused with its cookie and any identity already
  // computed; for another path it is dropped and the new one prepared.
  if (m_reader && m_reader->Path() != file) DropFile();
  if (!m_reader) {
    *reason = Prepare(file);
    if (*reason != FileSendReason::kSuccess) return E_FAIL;
  }
  // A missing connection or configuration fails here just like a tool that does not start, and
  // each is answered with kBusy. The reader stays, so another try with the same path skips
  // Prepare.
  if (!StartTool()) {
    m_tool.reset();
    *reason = FileSendReason::kBusy;
    return E_FAIL;
  }
  m_sending = true;
  ModuleLog::Write(u"-", 0, u"--", 2, kFileSenderTag, u"SendFile [%s],SID[%u] toUin[%u]", BaseData::Wide(file),
                   m_sessionId, m_targetUin);
  *reason = FileSendReason::kSuccess;
  return S_OK;
}

// Serves the first start and each channel switch: on a switch the reader keeps its file and cookie
// while a new tool takes over from the old one.
bool CFileSender::StartTool() {
  const ComPtr<ILongConnectionConfig> config = ConfigOf(m_connection.get());
  if (!m_reader || !config) return false;
  // These values stand when the configuration supplies none: TCP, and a net type that is not the
  // LAN's.
  int protocolType = ChannelPath::kTcp;
  int netType = kLanNetType + 1;
  (void)config->GetProtocolType(&protocolType);
  (void)config->GetNetType(&netType);
  (void)config->GetTargetVer(&m_targetVer);
  // Read before the old tool is retired, since Retire sets kStopped. A transfer paused on one
  // channel thus stays paused on the next.
  const SendToolState initialState = m_tool ? m_tool->State() : SendToolState::kRunning;
  if (m_tool) m_tool->Retire();
  if (protocolType == ChannelPath::kTcp)
    m_tool = std::make_shared<CFileTcpSendTool>();
  else
    m_tool = std::make_shared<CFileUdpSendTool>();
  // Should Start call back into Finish, m_tool is reset; this copy keeps the tool alive until
  // Start returns.
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  tool->SetOptions(true, true, IsRealLan(netType, FindService<INetworkEnv>(m_services).get(), kFileSenderTag));
  return tool->Start(this, m_reader.get(), initialState, m_targetVer);
}

// Falls back to 0 once Finish has dropped the tool, so a sink that asks from OnComplete gets 0.
HRESULT CFileSender::GetTransferredSize(DWORD* size) {
  if (!size) return E_INVALIDARG;
  *size = m_tool ? m_tool->Transferred() : 0;
  return S_OK;
}

HRESULT CFileSender::GetStartCount(DWORD* size) {
  if (!size) return E_INVALIDARG;
  *size = m_startCount;
  return S_OK;
}

HRESULT CFileSender::Pause() {
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  if (!tool) return E_FAIL;
  // A sink told of the pause may release its reference to this object, so it is held until the
  // tool's call has returned.
  const ComPtr<CFileSender> self(this);
  tool->Pause();
  return S_OK;
}

HRESULT CFileSender::Resume() {
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  if (!tool) return E_FAIL;
  const ComPtr<CFileSender> self(this);
  tool->Resume();
  return S_OK;
}

void CFileSender::Finish(DWORD result) {
  // The first end wins: the tool, a closed connection and a broken one can each report the same
  // failure, yet the sinks get one OnComplete per transfer.
  if (!m_sending) return;
  if (m_tool) m_tool->Retire();
  m_tool.reset();
  DropFile();
  // Cleared, with the tool and file already gone, before the sinks are told, so that a sink
  // calling SendFile from OnComplete is not turned away by this flag.
  m_sending = false;
  ModuleLog::Write(u"-", 0, u"--", 2, kFileSenderTag, u"文件发送结束,eResult[%d] TargetUin[%u] SID[%u] Call OnComplete",
                   int(result), m_targetUin, m_sessionId);
  Notify([this, result](IFileSenderSink* sink) { (void)sink->OnComplete(this, result, nullptr); });
}

HRESULT CFileSender::OnConnectionClosed(ILongConnection*, DWORD reason) {
  if (reason != LongCnnCloseReason::kOther && reason != LongCnnCloseReason::kChannelLost) return S_OK;
  const ComPtr<CFileSender> self(this);
  // The connection may report its end from inside a send of the tool's.
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  // Without the peer's word that the tail arrived, the file may be incomplete there: the
  // transfer ends as one to resume.
  Finish(reason == LongCnnCloseReason::kOther ? FileTransferResult::kSenderClosed : FileTransferResult::kSenderBroken);
  return S_OK;
}

HRESULT CFileSender::OnRecvData(ILongConnection*, IBaseData* header, const BYTE* data, DWORD length) {
  if (!header || !data) return E_INVALIDARG;
  const ComPtr<CFileSender> self(this);
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  // Data that comes before a tool exists or after Finish is dropped, and still answered with S_OK.
  if (!tool) return S_OK;
  FileMessage message;
  (void)header->GetWord(PeerHeaderKey::kCmd, &message.command);
  (void)header->GetWord(PeerHeaderKey::kSeq, &message.seq);
  message.data = data;
  message.length = length;
  (void)tool->OnRecv(message);
  return S_OK;
}

HRESULT CFileSender::OnConnectionEvent(ILongConnection*, DWORD event, IBaseData*) {
  const ComPtr<CFileSender> self(this);
  // Also when the event comes from inside a send of the tool's.
  const std::shared_ptr<CFileSendToolBase> tool = m_tool;
  switch (event) {
    case LongCnnEvent::kSendReady:
      if (tool) tool->OnSendReady();
      break;
    case LongCnnEvent::kSwitched:
      // Without this check a switch would start sending a file that was only prepared.
      if (!m_sending) break;
      ModuleLog::Write(u"-", 0, u"--", 2, kFileSenderTag, u"文件发送,通道切换: TargetUin[%u] SID[%u] ", m_targetUin,
                       m_sessionId);
      (void)StartTool();
      break;
    case LongCnnEvent::kBroken:
      ModuleLog::Write(u"-", 0, u"--", 2, kFileSenderTag, u"文件发送,连接断开: TargetUin[%u] SID[%u] ", m_targetUin,
                       m_sessionId);
      Finish(FileTransferResult::kSenderBroken);
      break;
    default:
      break;
  }
  return S_OK;
}

bool CFileSender::SendPacket(const SendInfo& carriage, const QByteArray& packet) {
  ComPtr<IBaseData> sendInfo;
  // False tells the tool that the packet was not taken; SendOver, for one, then puts back the
  // reply it awaited before.
  if (!m_connection || !BaseData::CreateData(sendInfo.Put()) || !WriteSendInfo(sendInfo.get(), carriage)) return false;
  return SUCCEEDED(
      m_connection->Send(sendInfo.get(), reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size())));
}

void CFileSender::OnToolStarted() {
  if (!m_tool) return;
  // Stored before the sinks are told, so GetStartCount already gives this start's value inside
  // OnTransferStart. After a channel switch it comes from the new tool.
  m_startCount = m_tool->Transferred();
  Notify([this](IFileSenderSink* sink) { (void)sink->OnTransferStart(this); });
}

void CFileSender::OnToolProgress(DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) {
  if (!m_sending) return;
  Notify([&](IFileSenderSink* sink) { (void)sink->OnProgress(this, fileSize, transferred, startBase, speed); });
}

void CFileSender::OnToolPaused() {
  Notify([this](IFileSenderSink* sink) { (void)sink->OnPaused(this); });
}

void CFileSender::OnToolResumed() {
  Notify([this](IFileSenderSink* sink) { (void)sink->OnResumed(this); });
}

// Finish drops m_tool while the tool is still inside its own call; under the event handlers it
// survives through the copies they hold.
void CFileSender::OnToolFinished(DWORD result) { Finish(result); }

}  // namespace peerway
