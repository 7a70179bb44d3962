// A byte stream over one of Storage's file objects, for the picture code that reads and
// writes files named by aliased or plain paths. Item counts follow the C stream
// conventions (size × count bytes).
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IFile;

class ZV_TEST_API CFileStream {
 public:
  // Opens a non-empty path with Storage's open flags (storage/file.h); an empty path or a
  // failed open leaves the stream closed.
  CFileStream(const QString& path, DWORD openFlags);
  ~CFileStream();
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  bool Close();
  // From the start, the whole file into `buffer` (which holds at least Size() bytes); the
  // number of bytes read, 0 when closed.
  std::size_t ReadAll(void* buffer);
  // Storage's plain files do not support it: false.
  bool SetCommitFlag(bool commit);
  // Whole items read; 0 when the bytes read are not a multiple of `size`, though the bytes
  // are copied.
  std::size_t Read(void* buffer, std::size_t size, std::size_t count);
  // `count` on success, else 0.
  std::size_t Write(const void* buffer, std::size_t size, std::size_t count);
  // origin: 0 start, 1 current, 2 end.
  bool Seek(LONG offset, int origin);
  LONG Tell();
  // -1 when closed.
  LONG Size();
  bool Flush() { return false; }
  bool Eof() { return false; }
  LONG Error() { return 0; }
  bool PutC(BYTE c);
  // The byte as 0 to 255, or -1 when none was read.
  LONG GetC();
  bool IsOpen() const { return m_file != nullptr; }

 private:
  ComPtr<IFile> m_file;
};
