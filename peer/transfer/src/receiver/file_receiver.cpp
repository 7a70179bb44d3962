// The file receiver component.
#include "receiver/file_receiver.h"

#include "file_packets.h"
#include "helpers/long_cnn_sink_adapter.h"
#include "interfaces/long_connection_config.h"
#include "packet_carrier.h"
#include "receiver/file_receiver_tool.h"
#include "receiver/receive_paths.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

namespace peerway {
namespace {

// Links a caller, a long connection and the tool that runs the file protocol. Payloads and
// connection events come in through the sink adapter and go to the tool; the tool calls back here
// to send packets and to tell the caller's sinks what happened. The offer remembered by
// QueryResume supplies the name, size and identity that Accept works with. An acceptance given
// before a tool exists is held until the tool collects it on the arrival of the offer.
constexpr const char16_t* kFileReceiverTag = u"CFileReceiver";
// As the largest UINT64 this would pass any comparison with a needed size, so Accept must test for
// it before it compares.
constexpr UINT64 kUnknownSpace = ~UINT64(0);

FreeSpaceQuery g_freeSpace = nullptr;

UINT64 FreeSpaceFor(const QString& path) {
  return g_freeSpace ? g_freeSpace(path) : Util::FileView::GetDiskFreeSpaceForFile(path);
}

}  // namespace

void SetFreeSpaceQuery(FreeSpaceQuery query) { g_freeSpace = query; }

CFileReceiver::CFileReceiver()
    : m_connectionSink(CLongCnnSinkAdapter<CFileReceiver>::Make(
          this, CLongCnnSinkAdapter<CFileReceiver>::Methods{nullptr, &CFileReceiver::OnRecvData,
                                                            &CFileReceiver::OnConnectionEvent, nullptr})) {}

// The tool was given this object as its owner, so it goes first, while the connection and the sink
// list are still there. The adapter is detached before Unadvise, so a call made during that step
// has no half-destroyed receiver to reach.
CFileReceiver::~CFileReceiver() {
  m_tool.reset();
  m_connectionSink->Detach();
  if (m_connection) (void)m_connection->Unadvise(m_connectionSink.get());
}

// Remembers the offer whether or not it can be resumed, because Accept uses it later; a null name
// is kept as an empty one. Records are looked up by peer, so the connection has to be bound first:
// until then m_targetUin is 0. S_OK only says that the question was answered, and the answer
// itself is in the two outputs.
HRESULT CFileReceiver::QueryResume(BSTR name, DWORD fileSize, IBuffer* identity, BOOL* resumable,
                                   DWORD* resumableLength) {
  if (!identity || !resumable || !resumableLength) return E_INVALIDARG;
  m_offerName = name ? PathUtil::SafeBaseName(ToQString(name)) : QString();
  m_offerSize = fileSize;
  m_offerIdentity = identity;
  *resumable = FALSE;
  *resumableLength = 0;
  QString finalName;
  QString resumeName;
  DWORD length = 0;
  if (!m_offerIdentity.IsEmpty() &&
      FindResumableRecord(m_records, m_targetUin, m_offerIdentity, fileSize, finalName, resumeName, length)) {
    *resumable = TRUE;
    *resumableLength = length;
    ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"strFileName[%s] strResumeName[%s] Len[%d]",
                     BaseData::Wide(m_offerName), BaseData::Wide(resumeName), length);
  }
  return S_OK;
}

// Chooses where the file goes, checks the room on that volume, then hands the acceptance to the
// tool or stores it. A full path wins over the folder and is not matched against the resume
// records. When target is given, its string belongs to the caller, also if a space check fails
// afterwards.
HRESULT CFileReceiver::Accept(BSTR folderText, BSTR pathText, DWORD* reason, BSTR* target) {
  if (!reason) return E_INVALIDARG;
  *reason = FileAcceptReason::kSuccess;
  const QString folder = ToQString(folderText);
  const QString path = ToQString(pathText);
  if (!path.isEmpty()) {
    if (!IsSafeSavePath(path)) {
      *reason = FileAcceptReason::kUnsafeName;
      return E_FAIL;
    }
    const QString pathFolder = FolderOf(path);
    if (!pathFolder.isEmpty() && !StorageBase::Dir::IsDirExist(pathFolder))
      (void)StorageBase::Dir::CreateDir(pathFolder);
  }
  const DWORD size = FileSize();
  // The folder is joined to the name as it stands, so its text must already end in a separator.
  QString chosen = path.isEmpty() ? folder + m_offerName : path;
  DWORD received = 0;
  QString finalName;
  QString resumeName;
  if (path.isEmpty() && m_records.Find(m_targetUin, m_offerIdentity, finalName, resumeName, received) &&
      IsSafeSavePath(resumeName)) {
    chosen = resumeName;
    // A record longer than the file counts as nothing received, which keeps the subtraction below
    // from wrapping: 25000 - 30000 as a DWORD would ask for 4294962296 bytes.
    if (received > size) received = 0;
  } else {
    // Find may have filled in a length even though its path was then turned down, so the length is
    // cleared for the fresh file.
    received = 0;
  }
  if (target) *target = SysAllocString(BaseData::Wide(chosen));
  const UINT64 space = FreeSpaceFor(chosen);
  if (space == kUnknownSpace) {
    *reason = FileAcceptReason::kSpaceUnknown;
    return E_FAIL;
  }
  // Only the missing part needs room: with 10000 of 25000 bytes already held, 15000 free bytes are
  // enough.
  if (space < UINT64(size - received)) {
    *reason = FileAcceptReason::kNoSpace;
    return E_FAIL;
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"Accept [%s] SID[%u] toUin[%u]", BaseData::Wide(chosen),
                   m_sessionId, m_targetUin);
  // The tool takes an acceptance only while an offer is waiting. Without a tool, S_OK means no
  // more than that the choice is stored; TakePendingAcceptance hands it over when the offer comes,
  // and a second call replaces the first.
  if (m_tool) return m_tool->Accept(m_offerName, m_offerSize, folder, path, reason);
  m_pending = {true, folder, path};
  return S_OK;
}

HRESULT CFileReceiver::Advise(IFileReceiverSink* sink) {
  if (!sink) return E_INVALIDARG;
  m_sinks.Add(sink);
  return S_OK;
}

HRESULT CFileReceiver::Unadvise(IFileReceiverSink* sink) {
  if (!sink) return E_INVALIDARG;
  m_sinks.Remove(sink);
  return S_OK;
}

// A connection can be replaced only until a tool exists. The new connection's configuration is
// fetched before the old one is given up, so a failure there leaves the earlier binding as it was.
HRESULT CFileReceiver::SetLongConnection(ILongConnection* connection) {
  if (!connection || m_tool) return E_INVALIDARG;
  ComPtr<ILongConnectionConfig> config;
  if (FAILED(connection->GetConfig(config.Put())) || !config) return E_INVALIDARG;
  if (m_connection) (void)m_connection->Unadvise(m_connectionSink.get());
  m_connection = connection;
  (void)m_connection->Advise(m_connectionSink.get());
  (void)config->GetSessionId(&m_sessionId);
  (void)config->GetTargetUin(&m_targetUin);
  CreateTool();
  ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"SetLongConnection SID[%u] toUin[%u]", m_sessionId,
                   m_targetUin);
  return S_OK;
}

// Does nothing if a tool exists or the connection type is still 0, so it can be called both at
// binding and on kConnected. The tool is kept only when its Init succeeds.
void CFileReceiver::CreateTool() {
  ComPtr<ILongConnectionConfig> config;
  WORD connectionType = 0;
  if (m_tool || !m_connection || FAILED(m_connection->GetConfig(config.Put())) || !config ||
      FAILED(config->GetConnectionType(&connectionType)) || connectionType == 0)
    return;
  auto tool = std::make_unique<CFileReceiverTool>();
  if (tool->Init(this, config.get())) m_tool = std::move(tool);
}

DWORD CFileReceiver::FileSize() const { return m_tool ? m_tool->GetFileSize() : m_offerSize; }

HRESULT CFileReceiver::GetFileSize(DWORD* size) {
  if (!size) return E_INVALIDARG;
  *size = FileSize();
  return S_OK;
}

HRESULT CFileReceiver::GetReceivedSize(DWORD* size) {
  if (!size) return E_INVALIDARG;
  if (m_tool) return m_tool->GetReceivedSize(size);
  *size = 0;
  return S_OK;
}

// Fails before there is a tool. With one, the call succeeds even in a state where there is nothing
// to pause.
HRESULT CFileReceiver::Pause() { return m_tool ? m_tool->Pause() : E_FAIL; }

HRESULT CFileReceiver::Resume() { return m_tool ? m_tool->Resume() : E_FAIL; }

HRESULT CFileReceiver::OnRecvData(ILongConnection*, IBaseData* header, const BYTE* data, DWORD length) {
  const ComPtr<CFileReceiver> self(this);  // a sink may let go of the receiver
  return m_tool ? m_tool->OnRecv(header, data, length) : E_FAIL;
}

HRESULT CFileReceiver::OnConnectionEvent(ILongConnection*, DWORD event, IBaseData*) {
  const ComPtr<CFileReceiver> self(this);  // a sink may let go of the receiver
  switch (event) {
    case LongCnnEvent::kConnected:
      ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"文件业务通道建立成功: TargetUin[%u] SID[%u] ",
                       m_targetUin, m_sessionId);
      // A connection bound before its channel was up has no tool yet. It must exist before
      // OnChannelReady, which reads the protocol type into it.
      CreateTool();
      if (m_tool) m_tool->OnChannelReady();
      break;
    case LongCnnEvent::kSwitched:
      ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"文件业务通道切换: TargetUin[%u] SID[%u] ", m_targetUin,
                       m_sessionId);
      // The same tool stays across a switch, so its cookie and open file survive and the sender's
      // repeated offer can be answered from them.
      if (m_tool) m_tool->OnChannelReady();
      break;
    case LongCnnEvent::kBroken:
      ModuleLog::Write(u"-", 0, u"--", 2, kFileReceiverTag, u"文件业务连接断开: TargetUin[%u] SID[%u] ", m_targetUin,
                       m_sessionId);
      if (m_tool) m_tool->Finish(FileTransferResult::kReceiverBroken);
      break;
    default:
      break;
  }
  return S_OK;
}

// Builds a new send-info object for each packet, with the carrier settings that belong to this
// type when the receiver sends it. False covers a missing connection as well as a failed build or
// send.
bool CFileReceiver::SendFilePacket(BYTE type, const QByteArray& packet) {
  ComPtr<IBaseData> sendInfo;
  if (!m_connection || !BaseData::CreateData(sendInfo.Put()) ||
      !WriteSendInfo(sendInfo.get(), FilePacketCarrier(FilePacketType(type), FileEnd::kReceiver)))
    return false;
  return SUCCEEDED(
      m_connection->Send(sendInfo.get(), reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size())));
}

void CFileReceiver::OnFileOffered(const QString& name, DWORD size, bool resumable, DWORD resumableLength) {
  // One string serves all the sinks and is freed when this method returns, so a sink that wants
  // the name later has to copy it.
  const BStr text(name);
  m_sinks.Fire([&](IFileReceiverSink* sink) {
    (void)sink->OnFileRequest(this, text.get(), size, resumable ? TRUE : FALSE, resumableLength);
  });
}

void CFileReceiver::OnTransferProgress(DWORD size, DWORD received, DWORD startBase, DWORD speed) {
  m_sinks.Fire([&](IFileReceiverSink* sink) { (void)sink->OnProgress(this, size, received, startBase, speed); });
}

void CFileReceiver::OnTransferPaused() {
  m_sinks.Fire([&](IFileReceiverSink* sink) { (void)sink->OnPaused(this); });
}

void CFileReceiver::OnTransferResumed() {
  m_sinks.Fire([&](IFileReceiverSink* sink) { (void)sink->OnResumed(this); });
}

void CFileReceiver::OnTransferComplete(DWORD result, IBaseData* data) {
  // An acceptance nobody collected ends with this transfer. It is dropped before the sinks are
  // told, so nothing they do in the callback is wiped afterwards.
  m_pending = {};
  m_sinks.Fire([&](IFileReceiverSink* sink) { (void)sink->OnComplete(this, result, data); });
}

// Hands over a stored acceptance once, with the name and size from QueryResume; a later offer
// finds none and goes to the sinks. The outputs stay untouched when it returns false.
bool CFileReceiver::TakePendingAcceptance(QString& name, DWORD& size, QString& folder, QString& path) {
  if (!m_pending.given) return false;
  name = m_offerName;
  size = m_offerSize;
  folder = m_pending.folder;
  path = m_pending.path;
  m_pending = {};
  return true;
}

}  // namespace peerway
