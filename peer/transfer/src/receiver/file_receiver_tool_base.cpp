// Naming, progress and completion of a received file.
#include "receiver/file_receiver_tool_base.h"

#include "interfaces/long_connection_config.h"
#include "interfaces/peer_file_transfer.h"
#include "port/messages.h"
#include "receiver/file_writer.h"
#include "receiver/receive_paths.h"
#include "receiver/receiver_tool_log_tag.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace peerway {
namespace {

constexpr DWORD kProgressSpacingMs = 500;
constexpr DWORD kMsPerSecond = 1000;

}  // namespace

// Works on locals and copies them out only after every check has passed, so a false return leaves
// the three output parameters as they were. The length comes from the temporary file on disk and
// must lie strictly between 0 and fileSize: for an offer of 1000 bytes, 400 can be resumed, while
// 0 and 1000 cannot.
bool FindResumableRecord(CRegainRecords& records, DWORD targetUin, const CBuffer& identity, DWORD fileSize,
                         QString& finalName, QString& resumeName, DWORD& length) {
  QString recordedName;
  QString recordedResume;
  DWORD recordedLength = 0;
  // The file is read again, and a record another program wrote is no better than a peer's word.
  if (!records.Find(targetUin, identity, recordedName, recordedResume, recordedLength) ||
      !IsSafeSavePath(recordedResume) || recordedLength == 0 || recordedLength >= fileSize)
    return false;
  finalName = PathUtil::SafeBaseName(recordedName);
  resumeName = recordedResume;
  length = recordedLength;
  return true;
}

CFileReceiverToolBase::CFileReceiverToolBase() = default;
CFileReceiverToolBase::~CFileReceiverToolBase() = default;

// Refuses a second call through the m_owner check, so the first pair stays in force. The owner is
// a plain pointer that is not owned here and has to outlive the tool.
bool CFileReceiverToolBase::Init(FileReceiverToolOwner* owner, ILongConnectionConfig* config) {
  if (!owner || !config || m_owner) return false;
  m_owner = owner;
  m_config = config;
  (void)config->GetSessionId(&m_sessionId);
  (void)config->GetTargetUin(&m_targetUin);
  return true;
}

// Leaves *size untouched on failure. A writer that exists may still have no count, when its file
// was closed before every full chunk arrived.
HRESULT CFileReceiverToolBase::GetReceivedSize(DWORD* size) const {
  if (!size) return E_INVALIDARG;
  const auto received = m_writer ? m_writer->ReceivedCount() : std::nullopt;
  if (!received) return E_FAIL;
  *size = *received;
  return S_OK;
}

// Has to run before OpenTemporaryFile, which looks up the resume record again with the identity
// and size stored here. The recorded names found now serve only the log line; the offered name
// stays in m_finalName until the file is opened.
bool CFileReceiverToolBase::TakeOffer(const QString& name, DWORD fileSize, const CBuffer& identity,
                                      DWORD& resumableLength) {
  m_finalName = name;
  m_fileSize = fileSize;
  m_identity = identity;
  QString recordedName;
  QString resumeName;
  // Zeroed first because a failed lookup does not write it.
  resumableLength = 0;
  const bool resumable =
      FindResumableRecord(m_records, m_targetUin, identity, fileSize, recordedName, resumeName, resumableLength);
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"strFileName[%s] Resume File[%s] Len[%d]",
                   BaseData::Wide(name), BaseData::Wide(resumeName), resumableLength);
  return resumable;
}

HRESULT CFileReceiverToolBase::OpenTemporaryFile(const QString& name, DWORD fileSize, const QString& folder,
                                                 const QString& path, DWORD* reason) {
  if (!reason) return E_INVALIDARG;
  *reason = FileAcceptReason::kSuccess;
  // A non-empty name from the caller replaces the offered one, but the caller's size counts only
  // when the offer left none.
  if (!name.isEmpty()) m_finalName = name;
  if (m_fileSize == 0) m_fileSize = fileSize;
  QString temporary;
  if (!path.isEmpty()) {
    // The old file goes first so that its name is free when CFileWriter::Finish renames; otherwise
    // the result would be numbered, as in "a(1).txt".
    if (StorageBase::File::IsFileExist(path) && !StorageBase::File::DeleteFileW(path)) {
      ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag, u"Save As,but delete file failed");
      *reason = FileAcceptReason::kCannotCreate;
      return E_FAIL;
    }
    m_finalName = PathUtil::GetAliasFileName(path);
    // A path of "D:/in/a.txt" gives "D:/in/a.tmp". Add takes this name by reference and may change
    // it to "a.tmp1" when "a.tmp" is in use, so the writer must open the name as it stands after
    // Add.
    temporary = TemporaryPath(FolderOf(path), m_finalName);
    (void)m_records.Add(m_targetUin, m_identity, m_finalName, temporary);
    (void)m_records.Save();
  } else {
    QString recordedName;
    DWORD length = 0;
    // A usable record wins over the folder: both its temporary file and its final name are taken,
    // and no new record is added.
    if (FindResumableRecord(m_records, m_targetUin, m_identity, m_fileSize, recordedName, temporary, length)) {
      m_finalName = recordedName;
    } else {
      temporary = TemporaryPath(folder, m_finalName);
      // The receive folder's files are written by their plain path.
      if (folder == QStringView(PathAlias::UserDataFileRecv))
        temporary = QString::fromUtf16(PathAlias::OSRoot) + StorageBase::File::ConvertToPureFile(temporary);
      (void)m_records.Add(m_targetUin, m_identity, m_finalName, temporary);
      (void)m_records.Save();
    }
  }
  // Kept local until it is open, so a failed open does not replace m_writer. The file name is
  // checked here, after Add may have put a number on it.
  auto writer = std::make_unique<CFileWriter>();
  if (!HasSafeFileName(temporary) || !writer->Open(temporary)) {
    *reason = FileAcceptReason::kCannotCreate;
    return E_FAIL;
  }
  m_writer = std::move(writer);
  return S_OK;
}

// startBase is the part that was there before this transfer, which ReportProgress leaves out of
// the speed.
void CFileReceiverToolBase::StartProgress(DWORD startBase) {
  m_progressStartTick = GetTickCount();
  m_startBase = startBase;
}

void CFileReceiverToolBase::ReportProgress(bool final) {
  if (m_state == ReceiveState::kPaused || m_state == ReceiveState::kFinished) return;
  DWORD received = m_fileSize;
  if (!final) {
    const auto count = m_writer ? m_writer->ReceivedCount() : std::nullopt;
    if (!count) return;
    received = *count;
  }
  const DWORD now = GetTickCount();
  // A complete file skips the spacing, so the last report is not lost. When the tick counter has
  // wrapped and now is below the last tick, the report goes out at once.
  if (now >= m_lastReportTick && now - m_lastReportTick < kProgressSpacingMs && received != m_fileSize) return;
  m_lastReportTick = now;
  // With startBase 1000, 9000 bytes received and 4 seconds gone, gained is 8000 and speed 2000.
  // During the first second gained itself is the speed, which also avoids dividing by zero.
  const DWORD gained = received > m_startBase ? received - m_startBase : 0;
  const DWORD seconds = (now - m_progressStartTick) / kMsPerSecond;
  const DWORD speed = seconds == 0 ? gained : gained / seconds;
  m_owner->OnTransferProgress(m_fileSize, received, m_startBase, speed);
}

// The state changes before anything else, so a further call, even one made from the owner's
// callback, returns at once. The callback comes last, after the file has been completed or closed,
// and no member is used after it.
void CFileReceiverToolBase::FinishTransfer(DWORD result) {
  if (m_state == ReceiveState::kFinished) return;
  m_state = ReceiveState::kFinished;
  ComPtr<IBaseData> data;
  if (result == FileTransferResult::kSuccess) {
    data = CompleteFile();
    if (!data) result = FileTransferResult::kFinishFailed;
  } else if (m_writer) {
    m_writer->Close();  // a later transfer of this file may take it up
  }
  ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag,
                   u"文件业务结束: TargetUin[%u] SID[%u] eResult[%d],Call OnComplete", m_targetUin, m_sessionId,
                   result);
  m_owner->OnTransferComplete(result, data.get());
}

// An empty pointer means failure, which FinishTransfer turns into kFinishFailed. The record is
// removed and saved before the rename, so it is gone whichever way the rename ends.
ComPtr<IBaseData> CFileReceiverToolBase::CompleteFile() {
  (void)m_records.Remove(m_targetUin, m_identity);
  (void)m_records.Save();
  QString finalPath;
  if (!m_writer) return {};
  if (!m_writer->Finish(m_finalName, finalPath)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kReceiverToolLogTag,
                     u"ReNameFile m_strFinalFileName[%s] strResultName[%s] failed", BaseData::Wide(m_finalName),
                     BaseData::Wide(finalPath));
    return {};
  }
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || FAILED(data->SetStr(kSaveFileNameKey, BaseData::Wide(finalPath)))) return {};
  return data;
}

}  // namespace peerway
