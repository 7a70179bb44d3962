// Writes a received file into its temporary file in chunk order: a chunk that arrives ahead
// of its turn waits in memory until the chunks before it are written, so the file always
// holds whole chunks from the start and its length tells how far a later resume may begin.
// At the end the tail is appended and the file takes its final name, numbered ("x(1).ext")
// when that name is taken.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

#include "chunk_bitmap.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/buffer.h"

struct IFile;

namespace peerway {

class ZV_TEST_API CFileWriter {
 public:
  enum class Take {
    kTaken,
    kIgnored,      // not taken: a repeat, out of turn or range, or of the wrong length
    kWriteFailed,  // the file could not be written
  };

  CFileWriter();
  ~CFileWriter();
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;

  // Opens the file for writing, keeping what it holds, and positions at its end.
  [[nodiscard]] bool Open(const QString& path);
  // The offer's chunking: the file is cut to its whole chunks (emptied when it is as long as
  // the file or longer), those count as received, and chunks wait for the one after them.
  [[nodiscard]] bool SetFileInfo(DWORD fileSize, DWORD chunkSize, DWORD chunkCount);

  DWORD ChunkCount() const { return m_chunkCount; }
  DWORD ChunkSize() const { return m_chunkSize; }
  // Whole chunks in the file; 0 before SetFileInfo.
  DWORD WholeChunks() const;
  const CChunkBitmap& Received() const { return m_received; }

  Take AddData(DWORD index, const BYTE* bytes, DWORD length);
  // The tail after the last full chunk: taken only once every full chunk is in.
  Take AddOver(DWORD index, const BYTE* bytes, DWORD length);
  // The bytes in the file while it is open; afterwards the file size when every chunk came.
  [[nodiscard]] std::optional<DWORD> ReceivedCount() const;

  // Leaves the file as it is, closed, for a later resume.
  void Close();
  // Closes the file and gives it the final name (a file name) in its folder, or the first
  // free numbered one; finalPath is the name meant, also when the rename failed.
  [[nodiscard]] bool Finish(const QString& finalName, QString& finalPath);

 private:
  bool Write(const BYTE* bytes, DWORD length);
  // Writes the chunks that waited for the one just written.
  bool WriteWaiting();

  QString m_path;
  ComPtr<IFile> m_file;
  // The open file's length, kept as it is written: the file is this writer's alone, and asking
  // the file system for it after every chunk costs a system call each.
  DWORD m_length = 0;
  DWORD m_fileSize = 0;
  DWORD m_chunkSize = 0;
  DWORD m_chunkCount = 0;
  DWORD m_nextIndex = 0;  // the chunk to write next
  CChunkBitmap m_received{0};
  std::map<DWORD, QByteArray> m_waiting;
  CBuffer m_block;  // carries each write to the file
};

}  // namespace peerway
