// A growable byte writer and bounded byte reader for binary bodies and records. One stream
// is used either for writing or for reading: the first operation fixes the mode, and
// operations of the other mode fail from then on.
#pragma once

#include "port/types.h"

class CBuffer;
class QByteArray;

class CByteStream {
 public:
  CByteStream() = default;
  virtual ~CByteStream();
  CByteStream(const CByteStream&) = delete;
  CByteStream& operator=(const CByteStream&) = delete;

  // Writers: false in reading mode. Integers are little-endian unless bigEndian is set.
  bool WriteU8(BYTE value);
  bool WriteU16(WORD value, bool bigEndian = false);
  bool WriteU32(DWORD value, bool bigEndian = false);
  // Big-endian: most significant byte first; otherwise the low half first, little-endian.
  bool WriteU64(UINT64 value, bool bigEndian = false);
  // count 0 writes nothing and succeeds; a null pointer with a non-zero count fails.
  bool WriteBytes(const void* data, DWORD count);
  bool WriteBuffer(const CBuffer& buffer);
  // A 16-bit length, then the bytes. A buffer longer than 65535 bytes cannot be described
  // by its length field and is refused (nothing is written).
  bool WriteBufferWithLength(const CBuffer& buffer, bool bigEndian);
  // The text's bytes, then the terminator byte.
  bool WriteText(const QByteArray& text, BYTE terminator);
  // A 16-bit length, then the text's bytes; texts over 65535 bytes are refused.
  bool WriteTextWithLength(const QByteArray& text, bool bigEndian);
  // Hands the written bytes to the holder's buffer without copying; false when nothing was
  // written (the holder is then left as it was). A later write starts a new block.
  bool TakeBuffer(CBuffer& holder);

  // Readers: false in writing mode or when too few bytes remain (the position and the
  // destination then stay as they were). advance = false peeks.
  // Makes these bytes the read data: borrowed bytes must outlive the reading; otherwise the
  // stream reads its own copy. False in writing mode.
  bool SetData(const void* data, DWORD count, bool borrow);
  bool SetDataFromBuffer(const CBuffer& buffer, bool borrow);
  bool ReadU8(BYTE* value, bool advance = true);
  bool ReadU16(WORD* value, bool bigEndian = false, bool advance = true);
  bool ReadU32(DWORD* value, bool bigEndian = false, bool advance = true);
  bool ReadU64(UINT64* value, bool bigEndian = false, bool advance = true);
  // A null destination or a negative count fails.
  bool ReadBytes(void* destination, int count, bool advance = true);
  // Distance from the read position to the first byte equal to value; the number of
  // remaining bytes when there is none; -1 when nothing remains.
  int FindByte(BYTE value);
  // Bytes left to read (0 in writing mode).
  DWORD Remaining();
  // Moves the read position past `count` bytes; false for a negative count or when fewer remain.
  bool Skip(int count);
  // Points at the next `count` bytes inside borrowed read data, without copying them; false
  // for read data of the stream's own (its copy may move) and when fewer bytes remain.
  bool ReadInPlace(const BYTE** data, int count, bool advance = true);

  // The block grows by multiples of `step` bytes (1 for 0); 512 until set.
  void SetGrowthStep(DWORD step) { m_growthStep = step ? step : 1; }
  // Back to a fresh stream: written and copied data freed (borrowed data is its owner's),
  // no mode, the growth step 512 again.
  void Reset();

  // The bytes written so far (null before the first write).
  const BYTE* WrittenData() const { return m_block; }
  DWORD WrittenLength() const { return m_written; }
  DWORD Capacity() const { return m_capacity; }

 private:
  enum class Mode : BYTE { Fresh, Writing, Reading };
  bool EnterWriting();
  bool EnterReading();
  bool Reserve(DWORD count);
  bool WriteRaw(const void* data, DWORD count);
  bool ReadRaw(void* out, DWORD count, bool advance);
  void ReleaseReadData();

  static constexpr DWORD kDefaultGrowthStep = 512;

  DWORD m_written = 0;
  DWORD m_capacity = 0;
  BYTE* m_block = nullptr;
  const BYTE* m_readData = nullptr;
  DWORD m_readPosition = 0;
  DWORD m_readLength = 0;
  bool m_borrowed = false;
  DWORD m_growthStep = kDefaultGrowthStep;
  Mode m_mode = Mode::Fresh;
};
