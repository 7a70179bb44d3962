// The download job: get request, then hash echo and download data in turn, into a temporary
// file that takes the target's name only when complete and matching the server's digest.
#include <cstring>

#include "group_pic_job.h"
#include "interfaces/storage_file.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "storage/config.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace grouppic {

namespace {
// The reply code that ends the job with kFile; other nonzero codes end it with kProtocol.
constexpr DWORD kReplyRefusedFile = 4;
}

GroupPicJobGet::GroupPicJobGet(const ServiceSource& services, GroupPicJobOwner& owner)
    : GroupPicJob(services, owner, u"GroupPicJobGet") {}

// A download cut off by the end of the job leaves no partial file behind: the file is closed, then
// deleted.
GroupPicJobGet::~GroupPicJobGet() {
  CloseTempFile();
  if (!m_tempPath.isEmpty()) (void)StorageBase::File::DeleteFileW(m_tempPath);
}

// Called by the base once a connection stands. A failure ends the job from inside this call, which
// is why the base checks the generation afterwards.
void GroupPicJobGet::SendRequest() {
  CBuffer packet;
  if (m_codec.MakeGetFileRequest(m_task->fileId, packet) && SendPacket(packet)) {
    Log(2, CookieText() + u" Send Request To GetPic m_wAppType[%1]"_s.arg(m_task->appType));
    return;
  }
  Log(2, CookieText() + u" ERROR Send Request To GetPic Fail m_wAppType[%1]"_s.arg(m_task->appType));
  OnJobEnd(GroupPicEnd::kTimeOut, QString());
}

// Unknown commands are ignored, though they have already renewed the no-data timer in OnRecv.
void GroupPicJobGet::OnRecvPacket(const RelayHeader& header) {
  switch (header.subCommand) {
    case kSubServerClose:
      Log(2, CookieText() + u" Recv Server Close Cmd"_s);
      OnJobEnd(GroupPicEnd::kClosed, QString());
      break;
    case kSubGetFile:
      OnGetReply();
      break;
    case kSubFileDataGet:
      OnData();
      break;
    default:
      break;
  }
}

// Takes the size and digest the server announces, opens the temporary file and asks for the first
// bytes. Size and digest are kept in members, since OnData checks each packet against the one and
// Finish the whole file against the other.
void GroupPicJobGet::OnGetReply() {
  DWORD code = 0;
  DWORD fileId = 0;
  DWORD size = 0;
  QString message;
  CBuffer digest;
  if (!m_codec.DecodeReGetFile(code, message, fileId, size, digest)) {
    Log(2, CookieText() + u" dwFileId[0x%1], DecodeReGetFile Fail,ERROR"_s.arg(m_task->fileId, 0, 16));
    OnJobEnd(GroupPicEnd::kProtocol, QString());
    return;
  }
  Log(2, CookieText() + u" Recv re_getfile wRetCode[%1] strReason[%2] dwFileId[%3]"_s.arg(
                            QString::number(code), message, QString::number(fileId)));
  if (code != 0) {
    Log(2, u"GetGroupPic Failed:dwRet=0x%1, m_dwFileId=0x%2"_s.arg(code, 0, 16).arg(m_task->fileId, 0, 16));
    OnJobEnd(code == kReplyRefusedFile ? GroupPicEnd::kFile : GroupPicEnd::kProtocol, message);
    return;
  }
  m_fileLength = size;
  m_digest = digest.ToByteArray();
  if (!CreateTempFile()) {
    OnJobEnd(GroupPicEnd::kFile, QString());
    return;
  }
  m_transferred = 0;
  // An empty file brings no data packet that could end the transfer, so it is finished here.
  if (m_fileLength == 0) {
    Finish();
    return;
  }
  SendHashEcho();
}

bool GroupPicJobGet::CreateTempFile() {
  CloseTempFile();
  QString candidate = m_task->path + u".gtmp"_s;
  // Each number is added to the name already tried: ".gtmp", then ".gtmp1", then ".gtmp12".
  for (int counter = 1; StorageBase::File::IsFileExist(candidate); ++counter) candidate += QString::number(counter);
  m_tempPath = candidate;
  const BOOL created = StorageBase::File::CreateFileW(m_tempPath, FileOpen::Create | FileOpen::ReadWrite, m_file.Put());
  Log(2, CookieText() + u" CreateTmpFile To Recv [%1] bRet[%2]"_s.arg(m_tempPath, QString::number(created)));
  if (!created || !m_file) {
    m_file.reset();
    // Forgotten on failure, so that the later clean-up does not delete a file this job did not
    // create.
    m_tempPath.clear();
    return false;
  }
  return true;
}

void GroupPicJobGet::CloseTempFile() {
  if (!m_file) return;
  (void)m_file->Close();
  m_file.reset();
}

// Writes out the collected bytes. An empty buffer succeeds even without a file.
bool GroupPicJobGet::WriteBuffer() {
  if (m_fill == 0) return true;
  if (!m_file) return false;
  CBuffer bytes(m_buffer.constData(), m_fill);
  // Reset before the write: bytes that failed to be written are not tried again, as the callers
  // end the job.
  m_fill = 0;
  return SUCCEEDED(m_file->Write(bytes.GetBuffer()));
}

// Collects packets in a buffer of kDataBufferSize bytes to save small writes, and asks for the
// next part after each one. The last byte announced leads to Finish.
void GroupPicJobGet::OnData() {
  if (!m_working) return;
  DWORD code = 0;
  DWORD fileId = 0;
  QString message;
  CBuffer data;
  if (!m_codec.DecodeReGetFilePacket(code, message, fileId, data) || code != 0 || data.IsEmpty()) {
    OnJobEnd(GroupPicEnd::kFile, u"DecodeReGetFilePacket"_s);
    return;
  }
  // More bytes than announced would grow the file past its size: refuse them.
  if (data.GetSize() > m_fileLength - m_transferred) {
    OnJobEnd(GroupPicEnd::kProtocol, QString());
    return;
  }
  if (m_buffer.isEmpty()) m_buffer.resize(kDataBufferSize);
  // With 9500 bytes collected and a packet of 1000, the sum of 10500 exceeds 10240: the 9500 are
  // written first, to keep the order, then the packet goes straight to the file and the buffer
  // stays empty.
  if (m_fill + data.GetSize() > kDataBufferSize) {
    CBuffer bytes = data;
    if (!WriteBuffer() || !m_file || FAILED(m_file->Write(bytes.GetBuffer()))) {
      Log(2, CookieText() + u" Write File Fail,ERROR"_s);
      OnJobEnd(GroupPicEnd::kFile, DOR::LoadStringW(u"Group_FileRecv_WriteError"_s));
      return;
    }
  } else {
    std::memcpy(m_buffer.data() + m_fill, data.GetData(), data.GetSize());
    m_fill += data.GetSize();
  }
  // The answer to the last echo is here. Left set, the flag would make SendHashEcho return without
  // asking for more.
  m_echoPending = false;
  m_transferred += data.GetSize();
  if (m_transferred < m_fileLength)
    SendHashEcho();
  else
    Finish();
}

// Asks for the data that starts at m_transferred. OnWritable calls it as well, so m_echoPending
// keeps one position from being requested twice. Before the get reply both counters are 0, which
// stops it too.
void GroupPicJobGet::SendHashEcho() {
  if (!m_working || !m_task || m_transferred >= m_fileLength || m_echoPending) return;
  CBuffer packet;
  if (m_codec.MakeHashEchoRequest(m_task->fileId, m_transferred, packet) && SendPacket(packet)) {
    m_echoPending = true;
    return;
  }
  Log(2, CookieText() + u" SendHashEcho Fail,ERROR"_s);
  OnJobEnd(GroupPicEnd::kConnection, QString());
}

void GroupPicJobGet::Finish() {
  if (!WriteBuffer()) {
    Log(2, CookieText() + u" Write File Fail,ERROR"_s);
    OnJobEnd(GroupPicEnd::kFile, DOR::LoadStringW(u"Group_FileRecv_WriteError"_s));
    return;
  }
  // Closed before the hash is taken, because GetFileHash reads the file by its path.
  CloseTempFile();
  // The bytes enter the picture folder only when they are the file the server described.
  CBuffer actual;
  DWORD size = 0;
  const QByteArray got = m_fileLength == 0 ? StrUtil::Md5(QByteArray()).ToByteArray()
                         : Util::FileView::GetFileHash(m_tempPath, actual, size) ? actual.ToByteArray()
                                                                                 : QByteArray();
  // The length check matters: a failed hash gives an empty array, which would otherwise equal a
  // missing digest.
  if (m_digest.size() != 16 || got != m_digest) {
    Log(2, CookieText() + u" downloaded bytes do not match the file's digest"_s);
    OnJobEnd(GroupPicEnd::kFile, QString());
    return;
  }
  OnJobEnd(GroupPicEnd::kSuccess, QString());
}

// The counterpart of OnJobEnd for a cancelled job: the same clean-up, without a report.
void GroupPicJobGet::OnCancelled() {
  CloseTempFile();
  if (!m_tempPath.isEmpty()) (void)StorageBase::File::DeleteFileW(m_tempPath);
  m_tempPath.clear();
  m_echoPending = false;
}

// The order counts. The file is closed before it is renamed or deleted, the target path is read
// while the task is still held, and Stop comes before Report so the owner finds an idle job.
void GroupPicJobGet::OnJobEnd(LONG code, const QString& message) {
  CloseTempFile();
  if (code == GroupPicEnd::kSuccess) {
    const BOOL renamed = StorageBase::File::RenameFile(m_tempPath, m_task->path);
    Log(2, CookieText() + u" Get File Success bRet[%1]"_s.arg(renamed));
    if (!renamed) (void)StorageBase::File::DeleteFileW(m_tempPath);
    Stop(false);
  } else {
    Log(2, CookieText() + u" Get File Fail! bRet[%1]"_s.arg(code));
    if (!m_tempPath.isEmpty()) (void)StorageBase::File::DeleteFileW(m_tempPath);
    Stop(true);
  }
  // Cleared before Report, since a task started from within it fills these members anew.
  m_tempPath.clear();
  m_echoPending = false;
  m_digest.clear();
  Report(code, message);
}

}  // namespace grouppic
