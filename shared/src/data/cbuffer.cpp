// CBuffer, the value holder of one IBuffer, and the wire-text helpers built on it.
#include <cstring>

#include <QByteArray>
#include <QString>

#include "data/wire_text.h"
#include "port/codepage.h"
#include "shared/buffer.h"
#include "shared/str_util.h"

CBuffer::CBuffer(DWORD size) {
  if (IBuffer* buffer = GetBuffer()) (void)buffer->SetSize(size, nullptr);
}

CBuffer::CBuffer(const void* data, DWORD size) { SetData(data, size); }

CBuffer::CBuffer(const CBuffer& other) {
  // Copies the contents into a buffer of its own; a source without a buffer leaves this holder
  // without one too.
  if (other.m_buffer) *this = other.m_buffer;
}

CBuffer::CBuffer(CBuffer&& other) noexcept : m_buffer(std::exchange(other.m_buffer, nullptr)) {}

CBuffer::~CBuffer() { Release(); }

CBuffer& CBuffer::operator=(const CBuffer& other) {
  if (this != &other) *this = other.m_buffer;
  return *this;
}

CBuffer& CBuffer::operator=(CBuffer&& other) noexcept {
  // Without this test a self-move would release the very buffer it is about to take.
  if (this != &other) {
    Release();
    m_buffer = std::exchange(other.m_buffer, nullptr);
  }
  return *this;
}

CBuffer& CBuffer::operator=(IBuffer* other) {
  if (other == m_buffer) return *this;
  if (!other) {
    Release();
    return *this;
  }
  // No reference to the other buffer is kept: its contents are copied into the IBuffer already
  // held, so anyone sharing that one is affected too.
  if (IBuffer* buffer = GetBuffer()) (void)buffer->SetDataFrom(other);
  return *this;
}

CBuffer& CBuffer::operator=(const char* text) {
  SetData(text, text ? DWORD(std::strlen(text)) : 0);
  return *this;
}

CBuffer& CBuffer::operator=(const char16_t* text) {
  // Sizes are in bytes and leave out the terminator: u"ab" stores 4.
  SetData(text, text ? DWORD(std::char_traits<char16_t>::length(text) * 2) : 0);
  return *this;
}

BYTE* CBuffer::Append(const void* data, DWORD size) {
  IBuffer* buffer = GetBuffer();
  if (!buffer) return nullptr;
  BYTE* block = nullptr;
  if (FAILED(buffer->Append(static_cast<const BYTE*>(data), size, &block))) return nullptr;
  return block;
}

bool CBuffer::SetData(const void* data, DWORD size) {
  IBuffer* buffer = GetBuffer();
  return buffer && SUCCEEDED(buffer->SetData(static_cast<const BYTE*>(data), size));
}

// Creates the buffer on first use and still returns null if that fails. The pointer carries no
// reference of its own, so a caller that keeps it beyond the holder's life must call AddRef.
IBuffer* CBuffer::GetBuffer() {
  if (!m_buffer) (void)BaseData::CreateBuffer(&m_buffer);
  return m_buffer;
}

BYTE* CBuffer::GetData() const {
  BYTE* data = nullptr;
  if (m_buffer) (void)m_buffer->GetData(&data);
  return data;
}

DWORD CBuffer::GetSize() const {
  DWORD size = 0;
  if (m_buffer) (void)m_buffer->GetSize(&size);
  return size;
}

void CBuffer::Release() {
  // The member is cleared before the call, so the holder never points at a buffer it has given up.
  if (IBuffer* buffer = std::exchange(m_buffer, nullptr)) buffer->Release();
}

QByteArray CBuffer::ToByteArray() const {
  return QByteArray(reinterpret_cast<const char*>(GetData()), qsizetype(GetSize()));
}

int CBuffer::Compare(const CBuffer& other) const {
  if (m_buffer == other.m_buffer) return 0;
  // A holder without a buffer sorts before one that has a buffer, even an empty one.
  if (!other.m_buffer) return 1;
  if (!m_buffer) return -1;
  int result = 0;
  (void)m_buffer->CompareWith(other.m_buffer, &result);
  return result;
}

bool operator==(const CBuffer& a, const CBuffer& b) {
  if (&a == &b || a.m_buffer == b.m_buffer) return true;
  if (!a.m_buffer || !b.m_buffer) return false;
  return a.Compare(b) == 0;
}

namespace BaseData {

QByteArray TextBytes(const QString& text, BOOL utf8) {
  // Whatever follows a zero byte is dropped, which matches how DecodeText reads: "ab", U+0000, "c"
  // gives two bytes.
  QByteArray bytes = utf8 ? StrUtil::WideToUtf8(text) : port::ToCp936(text);
  // The text ends at its first zero byte (a U+0000 in code page 936).
  if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
  return bytes;
}

bool TextToBuffer(const QString& text, BOOL utf8, CBuffer& out) {
  const QByteArray bytes = TextBytes(text, utf8);
  return out.SetData(bytes.constData(), DWORD(bytes.size()));
}

QString BufferToText(const BYTE* data, DWORD size, BOOL utf8) {
  // This gives a null QString, not just an empty one. Zero bytes are not looked for here, so a
  // caller that wants the text cut at one does it first.
  if (!data || size == 0) return QString();
  const auto* chars = reinterpret_cast<const char*>(data);
  return utf8 ? QString::fromUtf8(chars, qsizetype(size)) : port::FromCp936(chars, qsizetype(size));
}

QString BufferToText(const CBuffer& buffer, BOOL utf8) {
  return BufferToText(buffer.GetData(), buffer.GetSize(), utf8);
}

}  // namespace BaseData
