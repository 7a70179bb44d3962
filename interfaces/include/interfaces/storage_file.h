// Storage's file objects and directory enumerators, handed to every module that reads,
// writes or walks files under the path aliases. Their operation order is part of the
// contract between the modules.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBuffer;

// 100-ns intervals since 1601-01-01 UTC, low half first.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// The status of one file or directory (StorageBase::File::GetStatus).
struct tagFileStatus {
  FILETIME ftCreationTime;
  FILETIME ftLastWriteTime;
  BOOL bIsDirectory = 0;
  UINT64 nFileSize64 = 0;
  DWORD dwAttribute = 0;
};

// Open flags of StorageBase::File::CreateFileW.
namespace FileOpen {
inline constexpr DWORD Read = 0x0;
inline constexpr DWORD Write = 0x1;
inline constexpr DWORD ReadWrite = 0x2;
inline constexpr DWORD NoAccess = 0x3;
inline constexpr DWORD AccessMask = 0x3;
inline constexpr DWORD ShareRead = 0x20;
inline constexpr DWORD ShareWrite = 0x30;
inline constexpr DWORD ShareReadWrite = 0x40;
inline constexpr DWORD ShareMask = 0x70;
inline constexpr DWORD NoInherit = 0x80;
inline constexpr DWORD Create = 0x1000;      // create, or truncate an existing file
inline constexpr DWORD NoTruncate = 0x2000;  // with Create: open an existing file as it is
inline constexpr DWORD Ignored = 0x8000;
inline constexpr DWORD NoBuffering = 0x10000;
inline constexpr DWORD WriteThrough = 0x20000;
inline constexpr DWORD RandomAccess = 0x40000;
inline constexpr DWORD SequentialScan = 0x80000;
}  // namespace FileOpen

// An open file. Releasing the last reference closes it.
struct ZV_INTERFACE IFile : IDispatch {
  static constexpr IID iid = "{3859711A-7D21-46CD-BA4A-9A7125C6EDCB}"_guid;
  virtual HRESULT GetPosition(LONGLONG* position) = 0;
  // The path as the caller passed it to CreateFile.
  virtual HRESULT GetFileName(BSTR* name) = 0;
  virtual HRESULT GetFilePath(BSTR* path) = 0;
  virtual HRESULT IsEOF(BOOL* atEnd) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT SeekToEnd(DWORD* position) = 0;
  virtual HRESULT SeekToBegin() = 0;
  // origin: 0 start, 1 current, 2 end.
  virtual HRESULT Seek(LONG distance, DWORD origin, DWORD* position) = 0;
  virtual HRESULT SetLength(DWORD length) = 0;
  // E_FAIL with 0xFFFFFFFF for a file of 4 GiB or more.
  virtual HRESULT GetLength(DWORD* length) = 0;
  // Up to `count` bytes into a new buffer.
  virtual HRESULT Read(DWORD count, IBuffer** buffer) = 0;
  virtual HRESULT ReadAll(IBuffer** buffer) = 0;
  // As many bytes as the buffer's size, into its memory.
  virtual HRESULT ReadInto(IBuffer* buffer, DWORD* read) = 0;
  virtual HRESULT Write(IBuffer* buffer) = 0;
  virtual HRESULT SeekToEnd64(LONGLONG* position) = 0;
  virtual HRESULT Seek64(DWORD distanceLow, LONG distanceHigh, DWORD origin, LONGLONG* position) = 0;
  virtual HRESULT SetLength64(DWORD lengthLow, DWORD lengthHigh) = 0;
  virtual HRESULT GetLength64(UINT64* length) = 0;
  virtual HRESULT Reserved1(DWORD* value) = 0;
  virtual HRESULT Reserved2(DWORD value) = 0;

 protected:
  ~IFile() = default;
};

// Steps through the entries of one folder ("." and ".." left out).
struct ZV_INTERFACE ITXEnumDirectory : IDispatch {
  static constexpr IID iid = "{D11A7672-61BC-4B86-ACBD-012307A4DF89}"_guid;
  // S_OK on a new entry, E_FAIL when there is none.
  virtual HRESULT Next() = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  // The folder joined with the name; a directory gets a trailing separator.
  virtual HRESULT GetFullName(BSTR* name) = 0;
  // 1 only for a plain directory (attribute word exactly 0x10).
  virtual HRESULT IsDirectory(BOOL* directory) = 0;
  virtual HRESULT GetSubEnum(ITXEnumDirectory** sub) = 0;

 protected:
  ~ITXEnumDirectory() = default;
};
