// UTF-8, code page 936 and system code page conversions.
#include <cstring>

#include "port/codepage.h"
#include "shared/str_util.h"

namespace StrUtil {
namespace {

// A negative count means that the text ends at its first zero; such text must not be null.
qsizetype LengthOf(const char* text, qsizetype count) { return count < 0 ? qsizetype(std::strlen(text)) : count; }

qsizetype LengthOf(const char16_t* text, qsizetype count) {
  if (count >= 0) return count;
  qsizetype n = 0;
  while (text[n] != 0) ++n;
  return n;
}

qsizetype AsciiPrefix(const char* bytes, qsizetype length) {
  qsizetype i = 0;
  while (i < length && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// The fallback when a code-page conversion gives nothing: ASCII kept, each double-byte
// character one '?'.
QString NarrowFallback(const char* bytes, qsizetype length) {
  QString out;
  for (qsizetype i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out.append(QChar(char16_t(byte)));
    } else {
      out.append(u'?');
      // The bytes 41 B0 A1 42 give "A?B". A lone lead byte at the end also gives one "?", as the
      // step past the length just ends the loop.
      ++i;  // the trail byte goes with it
    }
  }
  return out;
}

// Shared steps of the narrow-to-wide conversions: copy the ASCII prefix, convert the rest.
template <typename Convert>
bool NarrowToWide(QString& out, const char* bytes, qsizetype length, Convert convert) {
  out.clear();
  // Null or empty input counts as success with empty output.
  if (!bytes || length == 0) return true;
  const qsizetype prefix = AsciiPrefix(bytes, length);
  // ASCII bytes have the same values in Latin-1, so the prefix needs no code page.
  out = QString::fromLatin1(bytes, prefix);
  if (prefix == length) return true;
  QString rest = convert(bytes + prefix, length - prefix);
  // At least one byte is left at this point, so the fallback gives at least one character.
  if (rest.isEmpty()) rest = NarrowFallback(bytes + prefix, length - prefix);
  out.append(rest);
  return !rest.isEmpty();
}

}  // namespace

QString Utf8ToWide(const char* bytes, qsizetype count) {
  if (!bytes || count == 0) return {};
  return QString::fromUtf8(bytes, LengthOf(bytes, count));
}

QString Utf8ToWide(const QByteArray& bytes) { return Utf8ToWide(bytes.constData(), bytes.size()); }

QByteArray WideToUtf8(const char16_t* text, qsizetype count) {
  QByteArray out;
  if (!text || count == 0) return out;
  const qsizetype length = LengthOf(text, count);
  // Three bytes per unit is the most that can be needed: a surrogate pair takes four bytes, but
  // for two units.
  out.reserve(length * 3);
  auto put = [&out](unsigned v) { out.append(static_cast<char>(v)); };
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit == 0) {
      // A zero character becomes the two bytes C0 80, so the output has no zero byte inside and
      // can be passed on as a zero-terminated string. Strict UTF-8 decoders reject this form.
      put(0xC0);
      put(0x80);
    } else if (unit < 0x80) {
      put(unit);
    } else if (unit < 0x800) {
      put(0xC0 | (unit >> 6));
      put(0x80 | (unit & 0x3F));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The low half
      // is then skipped.
      const unsigned cp = 0x10000 + ((unsigned(unit) - 0xD800) << 10) + (unsigned(text[i + 1]) - 0xDC00);
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
      ++i;
    } else {
      // 4E2D becomes E4 B8 AD. A surrogate without its partner also ends up here and is written as
      // three bytes, not replaced.
      put(0xE0 | (unit >> 12));
      put(0x80 | ((unit >> 6) & 0x3F));
      put(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

QByteArray WideToUtf8(const QString& text) {
  // Passing the size keeps zeros inside the string, which would otherwise end it.
  return WideToUtf8(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

bool AnsiToWide(QString& out, const char* bytes, qsizetype count) {
  // The null check comes first because measuring the length reads the text; a null then passes as
  // empty input.
  const qsizetype length = bytes ? LengthOf(bytes, count) : 0;
  return NarrowToWide(out, bytes, length, [](const char* rest, qsizetype n) { return port::FromCp936(rest, n); });
}

bool AnsiToWide(QString& out, const QByteArray& bytes) { return AnsiToWide(out, bytes.constData(), bytes.size()); }

bool SystemAnsiToWide(QString& out, const char* text) {
  const qsizetype length = text ? LengthOf(text, -1) : 0;
  // Uses the system's encoding where AnsiToWide is fixed to code page 936, so the same bytes can
  // give different text in the two.
  return NarrowToWide(out, text, length, [](const char* rest, qsizetype n) { return QString::fromLocal8Bit(rest, n); });
}

bool WideToAnsi(QByteArray& out, const char16_t* text, qsizetype count) {
  out.clear();
  if (!text || count == 0) return true;
  const qsizetype length = LengthOf(text, count);
  qsizetype prefix = 0;
  while (prefix < length && text[prefix] < 0x80) out.append(static_cast<char>(text[prefix++]));
  if (prefix == length) return true;
  // Everything from the first non-ASCII unit on goes through the converter, later ASCII included.
  QByteArray rest = port::ToCp936(QString::fromUtf16(text + prefix, length - prefix));
  if (rest.isEmpty()) {
    // Works by UTF-16 unit: "a中b" ends as "a?b", while a surrogate pair gives two question marks.
    for (qsizetype i = prefix; i < length; ++i) rest.append(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  }
  out.append(rest);
  return !rest.isEmpty();
}

bool WideToAnsi(QByteArray& out, const QString& text) {
  return WideToAnsi(out, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

}  // namespace StrUtil
