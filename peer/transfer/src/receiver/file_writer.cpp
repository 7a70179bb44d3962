// The received file on disk.
#include "receiver/file_writer.h"

#include "interfaces/storage_file.h"
#include "receiver/receive_paths.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "storage/file_view.h"

namespace peerway {
namespace {
constexpr const char16_t* kFileWriterTag = u"CFileWriter";
}  // namespace

CFileWriter::CFileWriter() = default;

CFileWriter::~CFileWriter() { Close(); }

// SeekToEnd serves twice: it gives the length already held and places the next write behind it. On
// a new writer AddData ignores everything until SetFileInfo has set the chunking.
bool CFileWriter::Open(const QString& path) {
  Close();
  m_path = path;
  DWORD end = 0;
  if (!StorageBase::File::CreateFileW(path, FileOpen::Write | FileOpen::Create | FileOpen::NoTruncate, m_file.Put()) ||
      !m_file || FAILED(m_file->SeekToEnd(&end))) {
    m_file.reset();
    return false;
  }
  m_length = end;
  return true;
}

// chunkCount covers full chunks only: 2500 bytes in chunks of 1000 are 2 chunks and a tail of 500.
// The product is taken in 64 bits because 65536 * 65536 would wrap to 0 in 32 and pass the check.
bool CFileWriter::SetFileInfo(DWORD fileSize, DWORD chunkSize, DWORD chunkCount) {
  if (!m_file || chunkSize == 0 || UINT64(chunkSize) * chunkCount > fileSize) return false;
  DWORD length = m_length;
  if (length >= fileSize) {
    ModuleLog::Write(u"-", 0, u"--", 2, kFileWriterTag, u"SetFileInfo Warnning nCurFileLen[%d] >= dwFileSize[%d]",
                     length, fileSize);
    length = 0;
  }
  // A file of 2300 bytes with chunks of 1000 has 2 whole chunks: it is cut to 2000, chunks 0 and 1
  // are marked and chunk 2 is written next. The seek after the cut matters because writes go to
  // the current position.
  const DWORD whole = length / chunkSize;
  DWORD end = 0;
  if (FAILED(m_file->SetLength(whole * chunkSize)) || FAILED(m_file->SeekToEnd(&end))) return false;
  m_length = end;
  m_fileSize = fileSize;
  m_chunkSize = chunkSize;
  m_chunkCount = chunkCount;
  m_waiting.clear();
  m_nextIndex = whole;
  m_received = CChunkBitmap(chunkCount);
  // Without the test, whole - 1 would wrap around for an empty file.
  if (whole > 0) m_received.SetRange(0, whole - 1);
  return true;
}

DWORD CFileWriter::WholeChunks() const {
  if (!m_file || m_chunkSize == 0) return 0;
  return m_length / m_chunkSize;
}

// If chunk 2 is next and 4 and 3 arrive first, both are marked and kept; when 2 comes it is
// written and 3 and 4 follow. kTaken therefore does not mean the chunk is on disk yet. A repeat is
// ignored even while the first copy still waits.
CFileWriter::Take CFileWriter::AddData(DWORD index, const BYTE* bytes, DWORD length) {
  if (!bytes || length != m_chunkSize || index >= m_chunkCount || m_received.Test(index)) return Take::kIgnored;
  if (!m_file) return Take::kWriteFailed;
  (void)m_received.Set(index);
  if (index != m_nextIndex) {
    // The QByteArray makes its own copy, so the caller's buffer may go away after the call.
    m_waiting.emplace(index, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)));
    return Take::kTaken;
  }
  if (!Write(bytes, length)) return Take::kWriteFailed;
  ++m_nextIndex;
  return WriteWaiting() ? Take::kTaken : Take::kWriteFailed;
}

// Looks up m_nextIndex afresh after each write and stops at the first gap.
bool CFileWriter::WriteWaiting() {
  for (auto next = m_waiting.find(m_nextIndex); next != m_waiting.end(); next = m_waiting.find(m_nextIndex)) {
    const QByteArray chunk = std::move(next->second);
    m_waiting.erase(next);
    if (!Write(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()))) return false;
    ++m_nextIndex;
  }
  return true;
}

CFileWriter::Take CFileWriter::AddOver(DWORD index, const BYTE* bytes, DWORD length) {
  if (!m_received.AllSet() || index != m_chunkCount) {
    ModuleLog::Write(u"-", 0, u"--", 2, kFileWriterTag, u"Err Add Over Data dwSeq[%d] != m_dwWaitForSeq[%d]", index,
                     m_nextIndex);
    return Take::kIgnored;
  }
  // Cannot go below zero, since SetFileInfo refuses chunks that add up to more than the file. A
  // file of 3000 bytes in 3 chunks of 1000 has a tail of 0, which is accepted without a write.
  const DWORD tail = m_fileSize - m_chunkCount * m_chunkSize;
  if (length != tail) {
    ModuleLog::Write(u"-", 0, u"--", 2, kFileWriterTag, u"Err Add Over Data dwLeftLen[%d] != nBufLen[%d]", tail,
                     length);
    return Take::kIgnored;
  }
  if (length == 0) return Take::kTaken;
  if (!m_file || !bytes) return Take::kWriteFailed;
  return Write(bytes, length) ? Take::kTaken : Take::kWriteFailed;
}

// Chunks waiting in memory are not counted while the file is open, because m_length grows only
// with writes.
std::optional<DWORD> CFileWriter::ReceivedCount() const {
  if (m_file) return m_length;
  if (m_chunkSize > 0 && m_received.AllSet()) return m_fileSize;
  return std::nullopt;
}

bool CFileWriter::Finish(const QString& finalName, QString& finalPath) {
  if (!m_file) return false;
  const QString folder = FolderOf(m_path);
  QString target = folder + finalName;
  // A final name of "a.tmp" equals its own temporary path. The existence test below would find the
  // file itself and number it for no reason.
  if (target == m_path) {
    Close();
    finalPath = target;
    return true;
  }
  // Each try starts from finalName, giving "x(1).ext" and then "x(2).ext", not "x(1)(2).ext".
  for (int n = 1; StorageBase::File::IsFileExist(target); ++n) target = folder + NumberedName(finalName, n);
  Close();
  finalPath = target;
  if (!HasSafeFileName(target) || !StorageBase::File::RenameFile(m_path, target)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kFileWriterTag, u"Error: Rename m_strFileName[%s] to strChangeName[%s] failed",
                     BaseData::Wide(m_path), BaseData::Wide(target));
    return false;
  }
  return true;
}

// Callers check m_file first. m_length moves only after a successful write, which keeps it in step
// with the file.
bool CFileWriter::Write(const BYTE* bytes, DWORD length) {
  if (!m_block.SetData(bytes, length) || FAILED(m_file->Write(m_block.PeekBuffer()))) return false;
  m_length += length;
  return true;
}

// The chunking and the bitmap stay, so ReceivedCount can still answer after the file is closed.
void CFileWriter::Close() {
  if (m_file) (void)m_file->Close();
  m_file.reset();
}

}  // namespace peerway
