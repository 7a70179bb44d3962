/*
 * Gives stdio-like access to a storage file: open in the constructor, then read, write, seek and
 * ask for position or length. Everything goes through m_file, which stays null when opening fails
 * and is dropped by Close; the calls then answer with 0, false or -1. Data passes through an
 * IBuffer in both directions.
 */
#include "kernel/contacts/file_stream.h"

#include <algorithm>
#include <cstring>

#include "interfaces/storage_file.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

CFileStream::CFileStream(const QString& path, DWORD openFlags) {
  if (path.isEmpty()) return;
  IFile* file = nullptr;
  if (StorageBase::File::CreateFileW(path, openFlags, &file) && file) m_file = ComPtr<IFile>::Adopt(file);
}

CFileStream::~CFileStream() = default;

bool CFileStream::Close() {
  m_file.reset();
  return true;
}

// No capacity is passed, so the caller's buffer must hold Size() bytes. An unknown length, or one
// above 0x7FFFFFFF, turns negative as a LONG and reads nothing.
std::size_t CFileStream::ReadAll(void* buffer) {
  if (!m_file) return 0;
  (void)m_file->SeekToBegin();
  const LONG size = Size();
  return size <= 0 ? 0 : Read(buffer, 1, std::size_t(size));
}

bool CFileStream::SetCommitFlag(bool commit) {
  if (!m_file) return false;
  return SUCCEEDED(m_file->Reserved2(DWORD(commit ? 1 : 0)));
}

std::size_t CFileStream::Read(void* buffer, std::size_t size, std::size_t count) {
  const std::size_t wanted = size * count;
  if (wanted == 0 || !m_file || !buffer || wanted > 0xFFFFFFFFu) return 0;
  ComPtr<IBuffer> bytes;
  if (FAILED(m_file->Read(DWORD(wanted), bytes.Put())) || !bytes) return 0;
  DWORD got = 0;
  BYTE* data = nullptr;
  if (FAILED(bytes->GetSize(&got)) || FAILED(bytes->GetData(&data))) return 0;
  const std::size_t copied = std::min<std::size_t>(got, wanted);
  if (copied && data) std::memcpy(buffer, data, copied);
  // Counts whole elements, and a broken last element makes the result 0: with size 4, 12 bytes
  // give 3 but 10 bytes give 0, although all 10 were copied. The size cannot be zero here, because
  // wanted == 0 has already returned.
  return copied % size == 0 ? copied / size : 0;
}

std::size_t CFileStream::Write(const void* buffer, std::size_t size, std::size_t count) {
  const std::size_t total = size * count;
  if (!m_file || total > 0xFFFFFFFFu) return 0;
  ComPtr<IBuffer> bytes;
  if (!BaseData::CreateBuffer(bytes.Put()) || !bytes) return 0;
  if (total && FAILED(bytes->SetData(static_cast<const BYTE*>(buffer), DWORD(total)))) return 0;
  return SUCCEEDED(m_file->Write(bytes.get())) ? count : 0;
}

bool CFileStream::Seek(LONG offset, int origin) {
  if (!m_file) return false;
  DWORD position = 0;
  return SUCCEEDED(m_file->Seek(offset, DWORD(origin), &position));
}

// Returns the low 32 bits of the position. Zero means either the start of the file or a failure.
LONG CFileStream::Tell() {
  LONGLONG position = 0;
  if (!m_file || FAILED(m_file->GetPosition(&position))) return 0;
  return LONG(DWORD(position & 0xFFFFFFFF));
}

LONG CFileStream::Size() {
  if (!m_file) return -1;
  DWORD length = 0xFFFFFFFF;
  (void)m_file->GetLength(&length);
  return LONG(length);
}

bool CFileStream::PutC(BYTE c) { return Write(&c, 1, 1) == 1; }

LONG CFileStream::GetC() {
  BYTE c = 0;
  // -1 lies outside the byte range, so a stored 0xFF comes back as 255 and differs from the end of
  // the data.
  return Read(&c, 1, 1) == 1 ? LONG(c) : -1;
}
