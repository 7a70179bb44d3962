// The upload job: post request, then data packets of at most 1024 bytes, each sent after the
// server took the one before, from the position the server names.
#include <algorithm>
#include <cstring>

#include "core/msg_log.h"
#include "group_pic_job.h"
#include "interfaces/storage_file.h"
#include "network/net_helper.h"
#include "network/socket_base.h"
#include "shared/buffer.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace grouppic {

namespace {
// Codes of the post reply: 1 ends the job with kFile, 3 with kRefused, and 2 with kProtocol like
// any unlisted nonzero code.
constexpr DWORD kPostRefusedFile = 1;
constexpr DWORD kPostRefusedProtocol = 2;
constexpr DWORD kPostRefused = 3;
}  // namespace

GroupPicJobPost::GroupPicJobPost(const ServiceSource& services, GroupPicJobOwner& owner)
    : GroupPicJob(services, owner, u"GroupPicJobPost") {}

GroupPicJobPost::~GroupPicJobPost() = default;

// Announces the file by size and digest. The hash is taken here anew for each request, and an
// empty or unreadable file ends the job before anything is sent.
void GroupPicJobPost::SendRequest() {
  CBuffer digest;
  DWORD size = 0;
  if (!Util::FileView::GetFileHash(m_task->path, digest, size) || size == 0) {
    Log(2, CookieText() + u" GetFileHash Fail dwFileSize[%1] FileName[%2] "_s.arg(size).arg(m_task->path));
    OnJobEnd(GroupPicEnd::kFile, QString());
    return;
  }
  CBuffer packet;
  if (m_codec.MakePostFileRequest(size, digest, CBuffer(), packet) && SendPacket(packet)) {
    Log(2, CookieText() + u" Send Request To SendPic m_wAppType[%1]"_s.arg(m_task->appType));
    return;
  }
  Log(2, CookieText() + u" ERROR Send Request To SendPic Fail m_wAppType[%1]"_s.arg(m_task->appType));
  OnJobEnd(GroupPicEnd::kTimeOut, QString());
}

void GroupPicJobPost::OnRecvPacket(const RelayHeader& header) {
  switch (header.subCommand) {
    case kSubPostFile:
      OnPostReply();
      break;
    case kSubFileData:
      OnDataReply();
      break;
    case kSubServerClose:
      Log(2, CookieText() + u" Recv Server Close Cmd"_s);
      OnJobEnd(GroupPicEnd::kClosed, QString());
      break;
    default:
      break;
  }
}

// On code 0 the server names a file id and the position to send from; any other code ends the job
// with the server's message.
void GroupPicJobPost::OnPostReply() {
  DWORD code = 0;
  DWORD fileId = 0;
  DWORD position = 0;
  QString message;
  if (!m_codec.DecodeRePostFile(code, fileId, position, message)) {
    OnJobEnd(GroupPicEnd::kProtocol, QString());
    return;
  }
  Log(2, CookieText() + u" Recv re_postfile wRetCode[%1] strReason[%2] dwFileId[%3]"_s.arg(
                            QString::number(code), message, QString::number(fileId)));
  switch (code) {
    case 0: {
      QString address;
      UINT port = 0;
      // The server actually reached may be any of the list. Its address goes into the task, which
      // Report hands back to the owner. If the peer is unknown, the old values stay.
      if (m_connection && m_connection->GetPeerName(address, port)) {
        m_task->serverIp = UtilNetWorkHelper::StringToIP(address);
        m_task->serverPort = WORD(port);
      }
      // The data packets carry this id, so it has to be set before sending starts.
      m_task->fileId = fileId;
      m_transferred = position;
      StartSending();
      return;
    }
    case kPostRefusedFile:
      OnJobEnd(GroupPicEnd::kFile, message);
      return;
    case kPostRefused:
      OnJobEnd(GroupPicEnd::kRefused, message);
      return;
    case kPostRefusedProtocol:
    default:
      OnJobEnd(GroupPicEnd::kProtocol, message);
      return;
  }
}

void GroupPicJobPost::StartSending() {
  if (!StorageBase::File::CreateFileW(m_task->path, 32, m_file.Put()) || !m_file) {
    m_file.reset();
    Log(2, CookieText() + u" Open File Fail [%1]"_s.arg(m_task->path));
    OnJobEnd(GroupPicEnd::kFile, QString());
    return;
  }
  DWORD length = 0;
  (void)m_file->GetLength(&length);
  m_fileLength = length;
  // The server may hold the beginning already. With a length of 5000 and a position of 2048,
  // sending starts at 2048 and the remaining 2952 bytes go out as 1024, 1024 and 904.
  if (m_transferred < m_fileLength) {
    DWORD position = 0;
    (void)m_file->Seek(LONG(m_transferred), 0, &position);
    // Marks the buffer as used up, so ReadAndSend reads from the new file position.
    m_fill = m_sendPos = 0;
    ReadAndSend();
    return;
  }
  // Nothing is left to send: the server has the content, and the upload succeeds without a data
  // packet.
  Log(3, CookieText() + u" Success,ReHash dwRecvLen[%1] >= m_dwFileLen[%2]"_s.arg(m_transferred).arg(m_fileLength));
  m_file.reset();
  OnJobEnd(GroupPicEnd::kSuccess, u"dwStartPos>=m_dwFileLen"_s);
}

// Sends one packet and reads the next block only when the last one is used up. A full block of
// 10240 bytes serves ten packets of 1024.
void GroupPicJobPost::ReadAndSend() {
  if (m_buffer.isEmpty()) {
    m_buffer.resize(kDataBufferSize);
    m_fill = m_sendPos = 0;
  }
  if (m_sendPos >= m_fill) {
    ComPtr<IBuffer> block;
    DWORD read = 0;
    if (m_file && SUCCEEDED(m_file->Read(kDataBufferSize, block.Put())) && block) (void)block->GetSize(&read);
    // More bytes are due, yet the file gives none, for example because it became shorter since its
    // length was taken.
    if (read == 0) {
      Log(2, CookieText() + u" RecvReSendData Read File Fail,ERROR"_s);
      OnJobEnd(GroupPicEnd::kFile, QString());
      msglog::Assert(u"OMG?!"_s);
      return;
    }
    BYTE* bytes = nullptr;
    (void)block->GetData(&bytes);
    std::memcpy(m_buffer.data(), bytes, read);
    m_fill = read;
    // A short block is taken as the end of the file, which is closed early; the rest is sent from
    // the buffer.
    if (read < kDataBufferSize) m_file.reset();
    m_sendPos = 0;
  }
  SendChunk();
}

// Sends the next piece of the buffer. Both counters move only after the whole packet was taken, so
// they show what was handed to the socket.
void GroupPicJobPost::SendChunk() {
  const DWORD n = std::min<DWORD>(kMaxDataPacket, m_fill - m_sendPos);
  if (n == 0) return;
  CBuffer packet;
  if (!m_codec.MakeFileDataPacket(m_task->fileId, reinterpret_cast<const BYTE*>(m_buffer.constData()) + m_sendPos, n,
                                  packet) ||
      !SendPacket(packet))
    return;  // not sent again: the no-data timer ends the job
  m_transferred += n;
  m_sendPos += n;
  Log(3, CookieText() +
             u" Send PK Len[%1],m_dwFileTransferLen[%2] m_dwFileLen[%3]"_s.arg(n).arg(m_transferred).arg(m_fileLength));
}

// Each accepted packet releases the next one, so there is at most one unanswered packet. When all
// bytes are out, code 0 means the last was taken.
void GroupPicJobPost::OnDataReply() {
  DWORD code = 0;
  QString message;
  if (!m_codec.DecodeReSendData(code, message)) {
    Log(2, CookieText() + u" DecodeReSendData Fail, ERROR:%1"_s.arg(message));
    OnJobEnd(GroupPicEnd::kProtocol, QString());
    return;
  }
  if (code == 0 && m_transferred < m_fileLength) {
    ReadAndSend();
  } else if (code == 0) {
    Log(2, u"客户端已经发送完毕，上传流程被动结束！"_s);
    EndSuccessfully();
  } else if (code == kServerHasWholeFile) {
    Log(2, u"服务器指示传送完毕，上传流程正常结束！"_s);
    EndSuccessfully();
  } else {
    Log(2, CookieText() + u" upload failed dwRetCode[0x%1]"_s.arg(code, 0, 16));
    OnJobEnd(GroupPicEnd::kProtocol, message);
  }
}

void GroupPicJobPost::EndSuccessfully() {
  // Logged first: OnJobEnd resets the counters and gives the task away, so neither could be read
  // afterwards.
  Log(2, CookieText() + u" dwFileId[0x%1] Success,ReHash dwRecvLen[%2] >= m_dwFileLen[%3]"_s.arg(m_task->fileId, 0, 16)
                            .arg(m_transferred)
                            .arg(m_fileLength));
  m_file.reset();
  OnJobEnd(GroupPicEnd::kSuccess, u"dwStartPos>=m_dwFileLen"_s);
}

void GroupPicJobPost::OnJobEnd(LONG code, const QString& message) {
  m_file.reset();
  // Only a success keeps the connection; after a failure it may be in the middle of an exchange.
  // Stop precedes Report, so the owner can start the next upload at once.
  Stop(code != GroupPicEnd::kSuccess);
  Report(code, message);
}

}  // namespace grouppic
