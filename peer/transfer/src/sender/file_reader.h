// The file on offer, read chunk by chunk for the send tools: forward reads go through a
// 256-KiB read-ahead, chunks sent again and the tail are read where they lie. Also gives the
// file's identity and the name the offer carries.
#pragma once

#include <optional>

#include <QString>

#include "file_identity.h"
#include "port/com.h"

struct IBuffer;
struct IFile;

namespace peerway {

class CFileReader {
 public:
  static constexpr DWORD kReadAheadSize = 262144;
  static constexpr DWORD kNoChunk = 0x7FFFFFFF;

  CFileReader();
  ~CFileReader();
  CFileReader(const CFileReader&) = delete;
  CFileReader& operator=(const CFileReader&) = delete;

  // Opens the file for shared reading (a path without alias is taken from the file-system
  // root). False, with tooBig set, for a file of 4 GiB or more.
  [[nodiscard]] bool Open(const QString& path, DWORD cookie, bool& tooBig);
  void Close();

  const QString& Path() const { return m_path; }
  DWORD Cookie() const { return m_cookie; }
  DWORD FileSize() const { return m_fileSize; }
  DWORD ChunkSize() const { return m_chunkSize; }
  DWORD ChunkCount() const { return m_chunkCount; }
  // The last component of the path, as the offer names the file.
  QString FileName() const;

  // Needs an open file; the chunk count becomes size / chunkSize.
  [[nodiscard]] bool SetChunkSize(DWORD chunkSize);
  // Chunk `index` (the tail when it equals the chunk count) into `destination`, which holds
  // at least one chunk size; `length` the bytes written.
  [[nodiscard]] bool ReadChunk(DWORD index, BYTE* destination, DWORD& length);
  // Computed once per opened file.
  [[nodiscard]] bool Identity(FileIdentity& identity);

 private:
  // Up to `length` bytes from `offset`; null when seeking or reading failed.
  ComPtr<IBuffer> ReadAt(UINT64 offset, DWORD length);

  QString m_path;
  DWORD m_cookie = 0;
  ComPtr<IFile> m_file;
  DWORD m_fileSize = 0;
  DWORD m_chunkSize = 0;
  DWORD m_chunkCount = 0;
  ComPtr<IBuffer> m_readAhead;
  DWORD m_aheadFirst = kNoChunk;
  DWORD m_aheadLast = kNoChunk;
  DWORD m_highestServed = 0;
  std::optional<FileIdentity> m_identity;
};

}  // namespace peerway
