/*
 * Turns the bytes of a message body into fields and back. A Reader holds one cursor and one byte
 * order; its number reads check Left() before they advance, and ReadField builds on ReadByte,
 * ReadWord and Take. The Append functions write the same tag, length, value layout, in big-endian
 * order only. The GUID helpers share GuidToBytes as the one definition of byte order, and
 * ParseContentName relies on the extension list before it hands out a digest.
 */
#include "msg_body_format.h"

#include <cstring>

#include <QUuid>

using namespace Qt::StringLiterals;

namespace msgbody {

const BYTE kFaceCode[kFaceCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 50, 51, 52, 53, 54,
                                    73, 74, 75, 76, 77, 78, 55, 56, 57, 58, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
                                    24, 25, 27, 23, 22, 20, 59, 60, 61, 62, 89, 90, 31, 38, 91, 92, 93, 29, 94, 72,
                                    63, 64, 65, 33, 34, 35, 36, 37, 66, 39, 67, 68, 69, 70, 42, 45, 46, 47, 71, 95,
                                    15, 16, 17, 18, 19, 21, 26, 28, 30, 32, 40, 41, 43, 44, 48, 49};

bool Reader::ReadByte(BYTE& out) {
  if (Left() < 1) return false;
  out = m_bytes[m_pos++];
  return true;
}

bool Reader::ReadWord(WORD& out) {
  if (Left() < 2) return false;
  const BYTE a = m_bytes[m_pos], b = m_bytes[m_pos + 1];
  // With bytes 01 02 the big-endian reading gives 0x0102 (258) and the little-endian one 0x0201
  // (513).
  out = m_big ? WORD(a << 8 | b) : WORD(b << 8 | a);
  m_pos += 2;
  return true;
}

bool Reader::ReadDword(DWORD& out) {
  if (Left() < 4) return false;
  const BYTE* p = m_bytes + m_pos;
  // Each byte is widened to DWORD before the shift, since a byte of 0x80 or more shifted by 24 as
  // a plain int would reach the sign bit.
  out = m_big ? DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]
              : DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
  m_pos += 4;
  return true;
}

const BYTE* Reader::Take(qsizetype length) {
  // Comparing with Left() instead of adding to the cursor avoids overflow for a huge length.
  if (length < 0 || Left() < length) return nullptr;
  const BYTE* at = m_bytes + m_pos;
  m_pos += length;
  return at;
}

// The value points into the reader's buffer and is not copied, so the buffer must outlive it. On
// failure `tag` may already have been overwritten, while `value` and `length` are untouched.
bool Reader::ReadField(BYTE& tag, const BYTE*& value, qsizetype& length) {
  const qsizetype start = m_pos;
  WORD size = 0;
  if (ReadByte(tag) && ReadWord(size)) {
    if (const BYTE* at = Take(size)) {
      value = at;
      length = size;
      return true;
    }
  }
  // The tag and size may have been consumed before Take failed, so the cursor goes back to the
  // field's start.
  m_pos = start;
  return false;
}

void AppendWordBe(QByteArray& out, WORD value) { out.append(char(value >> 8)).append(char(value & 0xFF)); }

void AppendDwordBe(QByteArray& out, DWORD value) {
  AppendWordBe(out, WORD(value >> 16));
  AppendWordBe(out, WORD(value & 0xFFFF));
}

bool AppendSubField(QByteArray& out, BYTE tag, const QByteArray& value) {
  // The check comes before the first append, so a refused value leaves `out` as it was; 65535
  // bytes still fit.
  if (value.size() > 0xFFFF) return false;
  out.append(char(tag));
  AppendWordBe(out, WORD(value.size()));
  out.append(value);
  return true;
}

bool AppendElement(QByteArray& out, BYTE type, const QByteArray& payload) { return AppendSubField(out, type, payload); }

GUID NewGuid() {
  const QUuid id = QUuid::createUuid();
  GUID out;
  out.Data1 = id.data1;
  out.Data2 = id.data2;
  out.Data3 = id.data3;
  std::memcpy(out.Data4, id.data4, 8);
  return out;
}

QByteArray GuidToBytes(const GUID& id) {
  QByteArray out;
  // The first three members go out low byte first whatever the host's order: Data1 0x11223344
  // becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) out.append(char((id.Data1 >> (8 * i)) & 0xFF));
  out.append(char(id.Data2 & 0xFF)).append(char(id.Data2 >> 8));
  out.append(char(id.Data3 & 0xFF)).append(char(id.Data3 >> 8));
  out.append(reinterpret_cast<const char*>(id.Data4), 8);
  return out;
}

GUID GuidFromBytes(const QByteArray& bytes) {
  BYTE raw[16] = {};
  // Shorter input is padded with zero bytes and longer input is cut to 16.
  std::memcpy(raw, bytes.constData(), std::size_t(std::min<qsizetype>(bytes.size(), 16)));
  GUID id;
  id.Data1 = DWORD(raw[0]) | DWORD(raw[1]) << 8 | DWORD(raw[2]) << 16 | DWORD(raw[3]) << 24;
  id.Data2 = WORD(raw[4] | raw[5] << 8);
  id.Data3 = WORD(raw[6] | raw[7] << 8);
  std::memcpy(id.Data4, raw + 8, 8);
  return id;
}

void GuidWords(const GUID& id, DWORD words[4]) {
  const QByteArray bytes = GuidToBytes(id);
  for (int w = 0; w < 4; ++w) {
    words[w] = 0;
    // The BYTE cast stops a negative char from spreading its sign over the upper bits. Word 0
    // equals Data1, and word 1 holds Data2 in its low half and Data3 in its high half.
    for (int i = 0; i < 4; ++i) words[w] |= DWORD(BYTE(bytes[w * 4 + i])) << (8 * i);
  }
}

bool IsAllowedPictureExtension(const QString& extension) {
  static const QString kAllowed[] = {u"jpg"_s, u"jpeg"_s, u"gif"_s, u"bmp"_s, u"png"_s};
  for (const QString& allowed : kAllowed)
    if (extension.compare(allowed, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool ParseContentName(const QString& name, QByteArray& digest, QString& extension) {
  // 34 is 32 digits, the full stop and at least one character of extension.
  if (name.size() < 34 || name[32] != u'.') return false;
  const QString hex = name.left(32);
  // The digits are checked here because fromHex skips characters that are not hexadecimal instead
  // of failing.
  for (const QChar c : hex)
    if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return false;
  const QString ext = name.mid(33);
  if (!IsAllowedPictureExtension(ext)) return false;
  digest = QByteArray::fromHex(hex.toLatin1());
  extension = ext;
  return digest.size() == 16;
}

}  // namespace msgbody
