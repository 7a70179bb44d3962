// A file of the local disk opened through a view (IFile). Sharing follows the Windows rules
// between the file objects of this process: an open is refused when it would read or write
// where an earlier open of the same file does not share that access, or the other way round.
#pragma once

#include <QString>

#include "interfaces/storage_file.h"
#include "port/file_io.h"

class CWindowsFile : public ComObject<CWindowsFile, AtomicCount, DispatchStub<IFile>> {
 public:
  static constexpr CLSID clsid = "{33E9D26D-A403-42A2-859A-DB574FE1927D}"_guid;

  // Opens `path` (already resolved); `name` is the path as the caller gave it.
  bool Open(const QString& path, const QString& name, DWORD flags);

  HRESULT GetPosition(LONGLONG* position) override;
  HRESULT GetFileName(BSTR* name) override;
  HRESULT GetFilePath(BSTR* path) override;
  HRESULT IsEOF(BOOL* atEnd) override;
  HRESULT Close() override;
  HRESULT SeekToEnd(DWORD* position) override;
  HRESULT SeekToBegin() override;
  HRESULT Seek(LONG distance, DWORD origin, DWORD* position) override;
  HRESULT SetLength(DWORD length) override;
  HRESULT GetLength(DWORD* length) override;
  HRESULT Read(DWORD count, IBuffer** buffer) override;
  HRESULT ReadAll(IBuffer** buffer) override;
  HRESULT ReadInto(IBuffer* buffer, DWORD* read) override;
  HRESULT Write(IBuffer* buffer) override;
  HRESULT SeekToEnd64(LONGLONG* position) override;
  HRESULT Seek64(DWORD distanceLow, LONG distanceHigh, DWORD origin, LONGLONG* position) override;
  HRESULT SetLength64(DWORD lengthLow, DWORD lengthHigh) override;
  HRESULT GetLength64(UINT64* length) override;
  HRESULT Reserved1(DWORD* value) override;
  HRESULT Reserved2(DWORD value) override;

 private:
  friend ComObject;
  CWindowsFile() = default;
  ~CWindowsFile() override;

  bool SeekTo(INT64 distance, DWORD origin, INT64* position);

  port::FileHandle m_file;
  QString m_fullPath;
  QString m_name;
  std::uintptr_t m_shareToken = 0;
};
