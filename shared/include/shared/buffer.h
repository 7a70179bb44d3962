// The byte buffer: a reference-counted growable block of bytes (IBuffer) and its value
// holder CBuffer, which creates the buffer on first use.
#pragma once

#include <compare>

#include "port/com.h"

class QByteArray;
class QString;

// Blocks handed out by Detach and taken in by Attach are allocated with std::malloc (or
// std::calloc) and released with std::free. Every block a buffer allocates is two bytes
// longer than its capacity and zero-filled, so the bytes can be read as a NUL-terminated
// 8-bit or UTF-16 string.
struct ZV_INTERFACE IBuffer : IUnknown {
  static constexpr IID iid = "{159B1CC4-A41B-4966-AC13-54B4BA38B43B}"_guid;

  // 1 when a block is allocated, else 0.
  virtual BOOL HasData() = 0;
  virtual HRESULT Clear() = 0;
  // Resizes, keeping min(old, new) bytes; new bytes are zero. data (may be null) gets the block.
  [[nodiscard]] virtual HRESULT SetSize(DWORD size, BYTE** data) = 0;
  [[nodiscard]] virtual HRESULT GetByte(DWORD index, BYTE* value) = 0;
  [[nodiscard]] virtual HRESULT SetByte(DWORD index, BYTE value) = 0;
  // The block itself, not a copy (null while empty).
  [[nodiscard]] virtual HRESULT GetData(BYTE** data) = 0;
  [[nodiscard]] virtual HRESULT GetSize(DWORD* size) = 0;
  [[nodiscard]] virtual HRESULT SetData(const BYTE* data, DWORD size) = 0;
  [[nodiscard]] virtual HRESULT SetDataFrom(IBuffer* other) = 0;
  // Takes ownership of a malloc'ed block of at least `size` bytes.
  [[nodiscard]] virtual HRESULT Attach(BYTE* data, DWORD size) = 0;
  // Hands the block to the caller (who frees it with std::free) and empties the buffer.
  virtual HRESULT Detach(BYTE** data) = 0;
  // Lexicographic: 0 when equal, -1 / 1 by the first differing byte, the shorter first
  // when one is a prefix of the other.
  [[nodiscard]] virtual HRESULT Compare(const BYTE* data, DWORD size, int* result) = 0;
  [[nodiscard]] virtual HRESULT CompareWith(IBuffer* other, int* result) = 0;
  // data (may be null) gets the block after the append.
  [[nodiscard]] virtual HRESULT Append(const BYTE* data, DWORD size, BYTE** block) = 0;
  [[nodiscard]] virtual HRESULT AppendFrom(IBuffer* other, BYTE** block) = 0;
  [[nodiscard]] virtual HRESULT SetGrowUnit(DWORD unit) = 0;

 protected:
  ~IBuffer() = default;
};

namespace BaseData {
// A new empty buffer with one reference; FALSE when out is null or memory ran out.
[[nodiscard]] BOOL CreateBuffer(IBuffer** out);
}  // namespace BaseData

// Holds one IBuffer, created when first needed. Two holders never share a buffer: copying
// a holder copies the bytes.
class CBuffer {
 public:
  CBuffer() = default;
  // A buffer of `size` zero bytes.
  explicit CBuffer(DWORD size);
  CBuffer(const void* data, DWORD size);
  CBuffer(const CBuffer& other);
  CBuffer(CBuffer&& other) noexcept;
  ~CBuffer();

  CBuffer& operator=(const CBuffer& other);
  CBuffer& operator=(CBuffer&& other) noexcept;
  // The same pointer changes nothing; null releases the buffer; otherwise copies its bytes.
  CBuffer& operator=(IBuffer* other);
  // The bytes of an 8-bit NUL-terminated string, without the terminator.
  CBuffer& operator=(const char* text);
  // The UTF-16 bytes of a NUL-terminated wide string, without the terminator.
  CBuffer& operator=(const char16_t* text);

  // Appends and returns the buffer's data after the append (null when nothing is held).
  BYTE* Append(const void* data, DWORD size);
  // Replaces the bytes (null or 0: empty).
  bool SetData(const void* data, DWORD size);

  // The held buffer, created when missing (null only when memory ran out).
  IBuffer* GetBuffer();
  // The held buffer or null; creates nothing.
  IBuffer* PeekBuffer() const { return m_buffer; }
  BYTE* GetData() const;
  DWORD GetSize() const;
  bool IsEmpty() const { return GetSize() == 0; }
  // Drops the held buffer.
  void Release();
  // The bytes as an 8-bit string (empty when nothing is held).
  QByteArray ToByteArray() const;

  // The same buffer or both empty: 0; an empty holder sorts first; otherwise the buffer
  // comparison.
  int Compare(const CBuffer& other) const;
  friend std::strong_ordering operator<=>(const CBuffer& a, const CBuffer& b) { return a.Compare(b) <=> 0; }
  friend bool operator==(const CBuffer& a, const CBuffer& b);

 private:
  IBuffer* m_buffer = nullptr;
};

namespace BaseData {
// Wide text into bytes for the wire: UTF-8 through the library's own encoder (U+0000 as
// C0 80, surrogate pairs as four bytes, a lone surrogate as three) when utf8 is non-zero,
// code page 936 otherwise. The bytes end at the first zero byte of the converted text.
[[nodiscard]] bool TextToBuffer(const QString& text, BOOL utf8, CBuffer& out);
// Bytes back into wide text through the platform's UTF-8 or code page 936 decoder.
QString BufferToText(const BYTE* data, DWORD size, BOOL utf8);
QString BufferToText(const CBuffer& buffer, BOOL utf8);
}  // namespace BaseData
