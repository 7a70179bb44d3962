/*
 * Builds and parses the byte fields that describe an offered file. Numbers in the two binary
 * fields are big-endian, while the name's UTF-16 units are written low byte first. The decoders
 * check each length against the buffer before reading what it covers, and the encoders return an
 * empty array for input they cannot represent.
 */
#include "kernels/request_codec.h"

#include <QtEndian>

#include "port/codepage.h"

namespace talkpane::request_codec {

namespace {

constexpr quint16 kCheckCodeType = 1;
constexpr quint16 kFlagType = 2;
constexpr quint16 kMinimumOneType = 3;
constexpr int kNameLineLimit = 256;

void AppendBig16(QByteArray& bytes, quint16 value) {
  const quint16 big = qToBigEndian(value);
  bytes.append(reinterpret_cast<const char*>(&big), 2);
}

void AppendBig32(QByteArray& bytes, quint32 value) {
  const quint32 big = qToBigEndian(value);
  bytes.append(reinterpret_cast<const char*>(&big), 4);
}

quint16 Big16At(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint16>(bytes.constData() + at); }

}  // namespace

// The name "ab" with size 5 gives 12 bytes: 00 04, 61 00 62 00, 00 00 00 05, 00 00. The length
// counts bytes, not characters, and the closing zero is the length of an empty extra part.
QByteArray EncodeDescription(const QString& name, DWORD size) {
  QByteArray utf16;
  for (const QChar c : name) {
    const char16_t unit = c.unicode();
    utf16.append(char(unit & 0xFF));
    utf16.append(char(unit >> 8));
  }
  QByteArray bytes;
  AppendBig16(bytes, quint16(utf16.size()));
  bytes.append(utf16);
  AppendBig32(bytes, size);
  AppendBig16(bytes, 0);
  return bytes;
}

std::optional<Description> DecodeDescription(const QByteArray& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const qsizetype nameLength = Big16At(bytes, 0);
  // The 6 covers the fixed fields after the name, four bytes of size and two of extra length, so
  // both can be read before the extra part's own check.
  if (nameLength % 2 != 0 || bytes.size() < 2 + nameLength + 6) return std::nullopt;
  Description description;
  description.name = QString::fromUtf16(
      reinterpret_cast<const char16_t*>(QByteArray(bytes.mid(2, nameLength)).constData()), nameLength / 2);
  description.size = qFromBigEndian<quint32>(bytes.constData() + 2 + nameLength);
  const qsizetype extraLength = Big16At(bytes, 6 + nameLength);
  if (bytes.size() < 8 + nameLength + extraLength) return std::nullopt;
  description.extra = bytes.mid(8 + nameLength, extraLength);
  return description;
}

QByteArray EncodeCheckList(const QByteArray& checkCode) {
  if (checkCode.size() != kCheckCodeSize) return {};
  QByteArray bytes;
  AppendBig16(bytes, kCheckCodeType);
  AppendBig16(bytes, kCheckCodeSize);
  bytes.append(checkCode);
  AppendBig16(bytes, kFlagType);
  AppendBig16(bytes, 1);
  bytes.append('\0');
  return bytes;
}

std::optional<QByteArray> DecodeCheckList(const QByteArray& bytes) {
  std::optional<QByteArray> code;
  for (qsizetype at = 0; at + 4 <= bytes.size();) {
    const quint16 type = Big16At(bytes, at);
    const qsizetype length = Big16At(bytes, at + 2);
    at += 4;
    // Leaving the loop keeps a code found earlier, so damage after the type-1 entry does not lose
    // it.
    if (at + length > bytes.size()) break;
    if (type == kCheckCodeType) {
      if (length < kCheckCodeSize) return std::nullopt;
      // A later type-1 entry replaces an earlier one. Bytes beyond the first 32 are dropped, but
      // the full length is still skipped below.
      code = bytes.mid(at, kCheckCodeSize);
    } else if (type == kMinimumOneType && length < 1) {
      return std::nullopt;
    }
    at += length;
  }
  return code;
}

QByteArray EncodeNameLine(const QString& name, DWORD size, NameLineError* error) {
  const QByteArray gbk = port::ToCp936(name);
  NameLineError found = NameLineError::None;
  // Converting back and comparing shows whether the code page lost a character. The limit counts
  // encoded bytes: 127 two-byte characters make 254 and pass, 128 make 256 and do not.
  if (port::FromCp936(gbk) != name)
    found = NameLineError::NotGbk;
  else if (gbk.size() >= kNameLineLimit)
    found = NameLineError::TooLong;
  if (error) *error = found;
  if (found != NameLineError::None) return {};
  return " \x1F" + gbk + '\x1F' + QByteArray::number(size);
}

}  // namespace talkpane::request_codec
