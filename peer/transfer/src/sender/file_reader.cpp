/*
 * Serves one open file as numbered chunks of equal size plus a shorter tail, and computes the
 * file's identity. Open closes any former file first, and SetChunkSize must follow each Open,
 * since the chunk count depends on the file's size. ReadChunk steers by the window of chunks held
 * in the read-ahead buffer and by the highest index served, which tells a forward read from a
 * repeated one. Identity uses the same file handle without disturbing chunk reads, because ReadAt
 * seeks every time.
 */
#include "sender/file_reader.h"

#include <cstring>

#include "interfaces/storage_file.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

namespace peerway {
namespace {

constexpr UINT64 kLargestFile = 0xFFFFFFFF;

// A null buffer and a failed query both count as 0 bytes, so callers notice a failed ReadAt by
// comparing sizes alone.
DWORD BufferSize(IBuffer* buffer) {
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetSize(&size))) return 0;
  return size;
}

const BYTE* BufferData(IBuffer* buffer) {
  BYTE* data = nullptr;
  if (!buffer || FAILED(buffer->GetData(&data))) return nullptr;
  return data;
}

}  // namespace

CFileReader::CFileReader() = default;
CFileReader::~CFileReader() = default;

bool CFileReader::Open(const QString& path, DWORD cookie, bool& tooBig) {
  tooBig = false;
  Close();
  m_path = path;
  m_cookie = cookie;
  const QString aliased =
      StorageBase::FileView::IsFileViewFile(path) ? path : QString::fromUtf16(PathAlias::OSRoot) + path;
  if (!StorageBase::File::CreateFileW(aliased, FileOpen::Read | FileOpen::ShareRead, m_file.Put()) || !m_file) {
    m_file.reset();
    return false;
  }
  UINT64 size = 0;
  if (FAILED(m_file->GetLength64(&size))) {
    Close();
    return false;
  }
  if (size > kLargestFile) {
    tooBig = true;
    Close();
    return false;
  }
  m_fileSize = DWORD(size);
  return true;
}

void CFileReader::Close() {
  if (m_file) (void)m_file->Close();
  m_file.reset();
  m_readAhead.reset();
  m_aheadFirst = m_aheadLast = kNoChunk;
  m_highestServed = 0;
  m_identity.reset();
}

QString CFileReader::FileName() const { return PathUtil::GetAliasFileName(m_path); }

bool CFileReader::SetChunkSize(DWORD chunkSize) {
  if (!m_file || chunkSize == 0) return false;
  // Indexes of another chunk size say nothing about this one.
  if (chunkSize != m_chunkSize) {
    m_aheadFirst = m_aheadLast = kNoChunk;
    m_highestServed = 0;
  }
  m_chunkSize = chunkSize;
  // The division leaves the tail out: 2500 bytes in chunks of 1000 give a count of 2, for chunks 0
  // and 1, and a tail of 500 bytes at index 2.
  m_chunkCount = m_fileSize / chunkSize;
  return true;
}

ComPtr<IBuffer> CFileReader::ReadAt(UINT64 offset, DWORD length) {
  LONGLONG position = 0;
  ComPtr<IBuffer> bytes;
  if (!m_file || FAILED(m_file->Seek64(DWORD(offset), LONG(offset >> 32), 0, &position)) ||
      UINT64(position) != offset || FAILED(m_file->Read(length, bytes.Put())))
    return {};
  return bytes;
}

bool CFileReader::ReadChunk(DWORD index, BYTE* destination, DWORD& length) {
  length = 0;
  if (!m_file || m_chunkSize == 0 || !destination || index > m_chunkCount) return false;
  const UINT64 offset = UINT64(index) * m_chunkSize;
  if (index == m_chunkCount) {
    const DWORD tail = m_fileSize - m_chunkCount * m_chunkSize;
    // A file that divides evenly into chunks has an empty tail, which is a success with length 0.
    if (tail == 0) return true;
    const ComPtr<IBuffer> bytes = ReadAt(offset, tail);
    if (BufferSize(bytes.get()) != tail) return false;
    std::memcpy(destination, BufferData(bytes.get()), tail);
    length = tail;
    return true;
  }
  if (m_aheadFirst != kNoChunk && index >= m_aheadFirst && index <= m_aheadLast) {
    std::memcpy(destination, BufferData(m_readAhead.get()) + UINT64(index - m_aheadFirst) * m_chunkSize, m_chunkSize);
  } else if (index < m_highestServed) {
    // A chunk below the highest one served and outside the window is read alone, which keeps the
    // window for the forward reads.
    const ComPtr<IBuffer> bytes = ReadAt(offset, m_chunkSize);
    if (BufferSize(bytes.get()) != m_chunkSize) return false;
    std::memcpy(destination, BufferData(bytes.get()), m_chunkSize);
  } else {
    m_aheadFirst = m_aheadLast = kNoChunk;
    m_readAhead = ReadAt(offset, kReadAheadSize);
    const DWORD read = BufferSize(m_readAhead.get());
    // A short read must end exactly at the end of the file, and hold the chunk asked for.
    if ((read != kReadAheadSize && offset + read != m_fileSize) || read < m_chunkSize) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"CFileReader", u"Err: read %u bytes at chunk %u", read, index);
      m_readAhead.reset();
      return false;
    }
    m_aheadFirst = index;
    // Only whole chunks count: at a chunk size of 1000 a full read of 262144 bytes covers 262
    // chunks, so the window ends at index + 261 and the 144 bytes left over are read again later.
    m_aheadLast = index + read / m_chunkSize - 1;
    std::memcpy(destination, BufferData(m_readAhead.get()), m_chunkSize);
  }
  length = m_chunkSize;
  if (index > m_highestServed) m_highestServed = index;
  return true;
}

bool CFileReader::Identity(FileIdentity& identity) {
  if (!m_file) return false;
  if (!m_identity) {
    if (FAILED(m_file->SeekToBegin())) return false;
    FileIdentity made;
    const FileBlockReader read = [this](BYTE* buffer, qint64 capacity) -> qint64 {
      ComPtr<IBuffer> bytes;
      if (FAILED(m_file->Read(DWORD(capacity), bytes.Put()))) return -1;
      const DWORD size = BufferSize(bytes.get());
      if (size) std::memcpy(buffer, BufferData(bytes.get()), size);
      return size;
    };
    if (!DigestFileContent(read, made.content)) return false;
    made.name = DigestFileName(FileName());
    // Kept only once both digests are made, so a failed attempt is tried anew on the next call.
    m_identity = made;
  }
  identity = *m_identity;
  return true;
}

}  // namespace peerway
