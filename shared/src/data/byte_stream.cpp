/*
 * Collects written bytes in a growing block or reads from a given run of bytes, one direction at a
 * time: the first write or read picks it, and calls of the other kind then fail until Reset. The
 * typed writes end in WriteRaw, which makes room and copies; the typed reads end in ReadRaw, which
 * checks what is left. The read position never passes the read length, so their difference cannot
 * wrap. TakeBuffer gives the written block away without copying it.
 */
#include "shared/byte_stream.h"

#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QtEndian>

#include "shared/buffer.h"

CByteStream::~CByteStream() {
  ReleaseReadData();
  std::free(m_block);
}

bool CByteStream::EnterWriting() {
  if (m_mode == Mode::Reading) return false;
  m_mode = Mode::Writing;
  return true;
}

bool CByteStream::EnterReading() {
  if (m_mode == Mode::Writing) return false;
  m_mode = Mode::Reading;
  return true;
}

// m_borrowed must still describe the old run when this is called, so SetData and Reset change the
// flag only afterwards; otherwise the caller's own memory would be freed or a copy would leak.
void CByteStream::ReleaseReadData() {
  if (!m_borrowed) std::free(const_cast<BYTE*>(m_readData));
  m_readData = nullptr;
}

// Grows by whole growth steps, always at least one byte more than needed; the block
// keeps two zero bytes past its capacity.
bool CByteStream::Reserve(DWORD count) {
  const std::int64_t free = std::int64_t(m_capacity) - m_written - count;
  if (free >= 0) return true;
  // With a step of 256, a capacity of 256, 250 bytes written and 10 more wanted, free is -4 and
  // one step makes 512. A shortfall of exactly 256 takes two steps, which keeps the spare byte.
  const std::uint64_t capacity = m_capacity + std::uint64_t(m_growthStep) * (std::uint64_t(-free) / m_growthStep + 1);
  if (capacity > 0xFFFFFFF0u) return false;
  auto* block = static_cast<BYTE*>(std::calloc(std::size_t(capacity) + 2, 1));
  if (!block) return false;
  // The old block goes only once the new one exists, so a failed allocation leaves the written
  // bytes as they were.
  if (m_block && m_written) std::memcpy(block, m_block, m_written);
  std::free(m_block);
  m_block = block;
  m_capacity = DWORD(capacity);
  return true;
}

bool CByteStream::WriteRaw(const void* data, DWORD count) {
  if (!EnterWriting()) return false;
  // An empty write succeeds even with a null pointer, but by now it has set the stream to writing.
  if (count == 0) return true;
  if (!data || !Reserve(count)) return false;
  std::memcpy(m_block + m_written, data, count);
  m_written += count;
  return true;
}

bool CByteStream::WriteU8(BYTE value) { return WriteRaw(&value, 1); }

bool CByteStream::WriteU16(WORD value, bool bigEndian) {
  BYTE b[2];
  bigEndian ? qToBigEndian(value, b) : qToLittleEndian(value, b);
  return WriteRaw(b, 2);
}

bool CByteStream::WriteU32(DWORD value, bool bigEndian) {
  BYTE b[4];
  bigEndian ? qToBigEndian(value, b) : qToLittleEndian(value, b);
  return WriteRaw(b, 4);
}

bool CByteStream::WriteU64(UINT64 value, bool bigEndian) {
  BYTE b[8];
  bigEndian ? qToBigEndian(value, b) : qToLittleEndian(value, b);
  return WriteRaw(b, 8);
}

bool CByteStream::WriteBytes(const void* data, DWORD count) { return WriteRaw(data, count); }

bool CByteStream::WriteBuffer(const CBuffer& buffer) { return WriteRaw(buffer.GetData(), buffer.GetSize()); }

bool CByteStream::WriteBufferWithLength(const CBuffer& buffer, bool bigEndian) {
  const DWORD size = buffer.GetSize();
  if (m_mode == Mode::Reading || size > 0xFFFF) return false;
  // Room for both parts is made first, so a failed allocation cannot leave a length without its
  // bytes. Reserve does not look at the mode, hence the check above.
  return Reserve(size + 2) && WriteU16(WORD(size), bigEndian) && WriteRaw(buffer.GetData(), size);
}

bool CByteStream::WriteText(const QByteArray& text, BYTE terminator) {
  if (m_mode == Mode::Reading || text.size() > 0xFFFFFFF0) return false;
  return Reserve(DWORD(text.size()) + 1) && WriteRaw(text.constData(), DWORD(text.size())) && WriteU8(terminator);
}

bool CByteStream::WriteTextWithLength(const QByteArray& text, bool bigEndian) {
  if (m_mode == Mode::Reading || text.size() > 0xFFFF) return false;
  const DWORD size = DWORD(text.size());
  return Reserve(size + 2) && WriteU16(WORD(size), bigEndian) && WriteRaw(text.constData(), size);
}

bool CByteStream::TakeBuffer(CBuffer& holder) {
  if (!EnterWriting() || !m_block) return false;
  IBuffer* buffer = holder.GetBuffer();
  if (!buffer || FAILED(buffer->Attach(m_block, m_written))) return false;
  // The buffer owns the block now. The capacity has to go to zero with the pointer, or the next
  // Reserve would find room in a block that is gone.
  m_block = nullptr;
  m_written = 0;
  m_capacity = 0;
  return true;
}

bool CByteStream::SetData(const void* data, DWORD count, bool borrow) {
  if (!EnterReading()) return false;
  ReleaseReadData();
  m_readPosition = 0;
  m_readLength = 0;
  m_borrowed = borrow;
  // Null or empty input is a valid empty run: position and length are already zero, so reading
  // even one byte fails.
  if (!data || count == 0) return true;
  if (borrow) {
    m_readData = static_cast<const BYTE*>(data);
  } else {
    auto* copy = static_cast<BYTE*>(std::calloc(std::size_t(count) + 2, 1));
    if (!copy) return false;
    std::memcpy(copy, data, count);
    m_readData = copy;
  }
  m_readLength = count;
  return true;
}

bool CByteStream::SetDataFromBuffer(const CBuffer& buffer, bool borrow) {
  return SetData(buffer.GetData(), buffer.GetSize(), borrow);
}

bool CByteStream::ReadRaw(void* out, DWORD count, bool advance) {
  if (!EnterReading() || count > m_readLength - m_readPosition) return false;
  if (count) std::memcpy(out, m_readData + m_readPosition, count);
  if (advance) m_readPosition += count;
  return true;
}

bool CByteStream::ReadU8(BYTE* value, bool advance) { return value && ReadRaw(value, 1, advance); }

bool CByteStream::ReadU16(WORD* value, bool bigEndian, bool advance) {
  BYTE b[2];
  if (!value || !ReadRaw(b, 2, advance)) return false;
  *value = bigEndian ? qFromBigEndian<quint16>(b) : qFromLittleEndian<quint16>(b);
  return true;
}

bool CByteStream::ReadU32(DWORD* value, bool bigEndian, bool advance) {
  BYTE b[4];
  if (!value || !ReadRaw(b, 4, advance)) return false;
  *value = bigEndian ? qFromBigEndian<quint32>(b) : qFromLittleEndian<quint32>(b);
  return true;
}

bool CByteStream::ReadU64(UINT64* value, bool bigEndian, bool advance) {
  BYTE b[8];
  if (!value || !ReadRaw(b, 8, advance)) return false;
  *value = bigEndian ? qFromBigEndian<quint64>(b) : qFromLittleEndian<quint64>(b);
  return true;
}

bool CByteStream::ReadBytes(void* destination, int count, bool advance) {
  if (!destination || count < 0) return false;
  return ReadRaw(destination, DWORD(count), advance);
}

// Gives the distance from the read position without moving it. When the byte is absent the result
// is all that is left: in "ab,cd" a comma gives 2 and a semicolon 5, so callers compare it with
// Remaining.
int CByteStream::FindByte(BYTE value) {
  if (!EnterReading()) return -1;
  const DWORD left = m_readLength - m_readPosition;
  if (left == 0) return -1;
  const auto* start = m_readData + m_readPosition;
  const auto* found = static_cast<const BYTE*>(std::memchr(start, value, left));
  return int(found ? DWORD(found - start) : left);
}

DWORD CByteStream::Remaining() {
  if (!EnterReading()) return 0;
  return m_readLength - m_readPosition;
}

bool CByteStream::Skip(int count) {
  if (count < 0 || !EnterReading() || DWORD(count) > m_readLength - m_readPosition) return false;
  m_readPosition += DWORD(count);
  return true;
}

bool CByteStream::ReadInPlace(const BYTE** data, int count, bool advance) {
  // Only borrowed bytes are handed out, since a pointer into the stream's own copy would die with
  // the next SetData or Reset.
  if (!data || count < 0 || !EnterReading() || !m_borrowed || DWORD(count) > m_readLength - m_readPosition)
    return false;
  *data = m_readData + m_readPosition;
  if (advance) m_readPosition += DWORD(count);
  return true;
}

void CByteStream::Reset() {
  ReleaseReadData();
  std::free(m_block);
  m_block = nullptr;
  m_written = 0;
  m_capacity = 0;
  m_readPosition = 0;
  m_readLength = 0;
  m_borrowed = false;
  m_growthStep = kDefaultGrowthStep;
  m_mode = Mode::Fresh;
}
