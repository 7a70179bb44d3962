// Hexadecimal text, digests and the file-name form of 16-byte values.
#include "shared/buffer.h"
#include "shared/md5.h"
#include "shared/str_util.h"

namespace StrUtil {
namespace {

constexpr char16_t kUpperHex[] = u"0123456789ABCDEF";
constexpr char16_t kFileNameAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_~^(){}[]$!";
constexpr unsigned kAlphabetSize = 48;
// 22 characters would carry just under 123 bits, too few for 16 bytes.
constexpr qsizetype kFileNameLength = 23;  // 48^23 > 2^128
constexpr DWORD kHashSize = 16;

using U128 = unsigned __int128;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

int AlphabetDigit(char16_t c) {
  // Folding the case lets a name be read back even if its letters were lower-cased on the way.
  if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  for (unsigned i = 0; i < kAlphabetSize; ++i)
    if (kFileNameAlphabet[i] == c) return int(i);
  return -1;
}

}  // namespace

QString BytesToHex(const CBuffer& buffer) {
  const BYTE* data = buffer.GetData();
  const DWORD size = buffer.GetSize();
  QString out;
  out.reserve(qsizetype(size) * 2);
  for (DWORD i = 0; i < size; ++i) {
    out.append(QChar(kUpperHex[data[i] >> 4]));
    out.append(QChar(kUpperHex[data[i] & 0xF]));
  }
  return out;
}

bool BytesToHexLower(QString& out, IBuffer* buffer) {
  out.clear();
  BYTE* data = nullptr;
  DWORD size = 0;
  // A null, failing or empty-handed buffer gives empty text and still returns true.
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return true;
  out.reserve(qsizetype(size) * 2);
  for (DWORD i = 0; i < size; ++i) out.append(QString::asprintf("%02x", data[i]));
  return true;
}

bool HexToBytes(const QString& text, CBuffer& holder) {
  if (text.size() % 2 != 0) return false;
  // Decodes into a temporary first, so a bad digit halfway leaves the holder as it was. Good bytes
  // are appended to what the holder already has; empty text succeeds and adds nothing.
  QByteArray decoded;
  decoded.reserve(text.size() / 2);
  for (qsizetype i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i].unicode());
    const int low = HexDigit(text[i + 1].unicode());
    if (high < 0 || low < 0) return false;
    decoded.append(static_cast<char>((high << 4) | low));
  }
  if (decoded.isEmpty()) return true;
  return holder.Append(decoded.constData(), DWORD(decoded.size())) != nullptr;
}

bool AnsiHexToBytes(const char* text, CBuffer& holder) {
  QString wide;
  (void)SystemAnsiToWide(wide, text);
  return HexToBytes(wide.toLower(), holder);
}

CBuffer Md5(const CBuffer& buffer) {
  // Sized in advance, because Digest writes straight into its memory.
  CBuffer out{DWORD(Md5Digest::kSize)};
  Md5Digest::Digest(buffer.GetData(), buffer.GetSize(), out.GetData());
  return out;
}

CBuffer Md5(const QByteArray& text) {
  CBuffer out{DWORD(Md5Digest::kSize)};
  Md5Digest::Digest(text.constData(), std::size_t(text.size()), out.GetData());
  return out;
}

QString HashToFileName(const CBuffer& buffer) {
  if (buffer.GetSize() != kHashSize) return {};
  const BYTE* data = buffer.GetData();
  U128 value = 0;
  // Runs from the last byte down, which makes data[0] the lowest byte of the number.
  for (int i = int(kHashSize) - 1; i >= 0; --i) value = (value << 8) | data[i];
  QString out;
  out.reserve(kFileNameLength);
  while (value != 0) {
    // The lowest digit comes first: 50 is 1 * 48 + 2 and gives "CB", which is then filled up with
    // "A", the zero digit, to 23 characters.
    out.append(QChar(kFileNameAlphabet[unsigned(value % kAlphabetSize)]));
    value /= kAlphabetSize;
  }
  while (out.size() < kFileNameLength) out.append(QChar(kFileNameAlphabet[0]));
  return out;
}

bool FileNameToHash(const QString& text, CBuffer* holder) {
  if (text.size() != kFileNameLength || !holder) return false;
  U128 value = 0;  // wraps: a value beyond 128 bits keeps its low 16 bytes
  // Starts at the last character, the highest digit, to mirror HashToFileName; the "A" filling
  // there only adds zeros.
  for (qsizetype i = kFileNameLength - 1; i >= 0; --i) {
    const int digit = AlphabetDigit(text[i].unicode());
    // The holder is not written until every character has proved valid.
    if (digit < 0) return false;
    value = value * kAlphabetSize + unsigned(digit);
  }
  BYTE bytes[kHashSize];
  for (DWORD i = 0; i < kHashSize; ++i) {
    // Lowest byte first, the same order in which HashToFileName read them.
    bytes[i] = BYTE(value & 0xFF);
    value >>= 8;
  }
  *holder = CBuffer(bytes, kHashSize);
  return true;
}

}  // namespace StrUtil
