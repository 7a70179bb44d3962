/*
 * Percent-encodes and decodes text, and reads values out of links that contain "jump.php?".
 * Encoding sorts each character into unsafe, reserved, plain or other and escapes it accordingly.
 * Decoding turns escapes back and copies what it cannot decode unchanged. The link reader keeps
 * only the text after the marker, and its getters search that text.
 */
#include "kernel/web/url_encode.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kUnsafe = u" \"<>#{}|\\^~[]`";
constexpr QStringView kReserved = u"$&+,./:;=?@-_!*()'";

bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The range test must come before the narrowing: U+10026 cut to 16 bits would be 0x26 and pass for
// '&'.
bool InSet(QStringView set, char32_t c) { return c < 0x80 && set.contains(QChar(char16_t(c))); }

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The byte of the escape at `pos` ("%XX"); -1 when there is none.
int EscapeAt(const QString& text, qsizetype pos) {
  // Also covers a position past the end, which Decode asks for when a sequence is cut short.
  if (pos + 2 >= text.size() || text.at(pos) != u'%') return -1;
  const int hi = HexDigit(text.at(pos + 1));
  const int lo = HexDigit(text.at(pos + 2));
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Length of a UTF-8 sequence by its lead byte. 0 means the byte cannot start one, as with the
// continuation bytes 80 to BF and with C0, C1 and F5 upward.
int SequenceLength(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void AppendCodePoint(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(char16_t(c));
  }
}

}  // namespace

QString CURLEncode::toHex(unsigned char byte) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const char16_t escape[3] = {u'%', kDigits[byte >> 4], kDigits[byte & 0xF]};
  return QString(reinterpret_cast<const QChar*>(escape), 3);
}

QByteArray CURLEncode::toUTF8(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1).toUtf8(); }

char32_t CURLEncode::fromUTF8(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  const QList<uint> points = text.toUcs4();
  // 0 stands for failure. Qt puts U+FFFD in place of bad bytes, so a properly encoded U+FFFD
  // counts as failure too and Decode leaves it escaped.
  if (points.size() != 1 || points.front() == 0xFFFD) return 0;
  return points.front();
}

// With encodeReserved off, characters such as '/', '?' and '&' stay as they are, which keeps the
// structure of a whole address; with it on, the text can serve as a single value. In UTF-8 mode
// U+4E2D becomes %E4%B8%AD.
QString CURLEncode::Encode(const QString& text, BOOL utf8, BOOL encodeReserved) const {
  QString out;
  out.reserve(text.size() * 3);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    // A surrogate pair is one character.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    if (c == '%') {
      out += u"%25"_s;
    } else if ((encodeReserved && InSet(kReserved, c)) || InSet(kUnsafe, c) || (c >= 1 && c <= 31) || c == 127) {
      // Whatever gets here is below 0x80, so one escape holds it.
      out += toHex(static_cast<unsigned char>(c));
    } else if (IsAsciiAlnum(c) || InSet(kReserved, c)) {
      out += QChar(char16_t(c));
    } else if (utf8) {
      for (char byte : toUTF8(c)) out += toHex(static_cast<unsigned char>(byte));
    } else {
      out += toHex(static_cast<unsigned char>(c & 0xFF));
    }
  }
  return out;
}

QString CURLEncode::Decode(const QString& text, BOOL utf8) const {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const int b = EscapeAt(text, i);
    if (b < 0) {
      out += text.at(i++);
      continue;
    }
    // Without UTF-8 each escape is one character of its own, 0 to 255.
    if (!utf8 || b < 0x80) {
      out += QChar(char16_t(b));
      i += 3;
      continue;
    }
    const int n = SequenceLength(b);
    QByteArray bytes(1, char(b));
    for (int k = 1; n > 0 && k < n; ++k) {
      const qsizetype at = i + 3 * k;
      const int next = EscapeAt(text, at);
      // The lower bound also catches -1, the sign of a missing escape.
      if (next < 0x80 || next > 0xBF) break;
      bytes += char(next);
    }
    const char32_t c = n > 0 && bytes.size() == n ? fromUTF8(bytes) : 0;
    // Only the '%' is copied and reading goes on right behind it, so the next escape still gets
    // its chance: "%E4%41" gives "%E4A".
    if (c == 0) {
      out += text.at(i++);
      continue;
    }
    AppendCodePoint(out, c);
    i += 3 * n;
  }
  return out;
}

CUtilUrlPaser::CUtilUrlPaser(const QString& url) : m_url(url) {
  static const QString kJump = u"jump.php?"_s;
  const qsizetype at = url.indexOf(kJump);
  if (at >= 0) m_jump = url.mid(at + kJump.size());
}

BOOL CUtilUrlPaser::IsJump() const { return !m_jump.isEmpty(); }

// A name counts only at the start or after a separator. Looking for "type" in "jtype=2&type=3",
// the hit at 1 follows a 'j' and is passed over; the hit at 8 follows '&' and gives "3". When
// nothing matches, value is left empty.
BOOL CUtilUrlPaser::GetValue(const QString& name, QString& value) const {
  value.clear();
  const QString pattern = name + u'=';
  static constexpr QStringView kSeparators = u"&?| \\/:*";
  qsizetype from = 0;
  while (true) {
    const qsizetype at = m_jump.indexOf(pattern, from);
    if (at < 0) return FALSE;
    if (at == 0 || kSeparators.contains(m_jump.at(at - 1))) {
      const qsizetype start = at + pattern.size();
      const qsizetype end = m_jump.indexOf(u'&', start);
      value = m_jump.mid(start, end < 0 ? -1 : end - start);
      return TRUE;
    }
    from = at + pattern.size();
  }
}

QString CUtilUrlPaser::GetValue(const QString& name) const {
  QString value;
  (void)GetValue(name, value);
  return value;
}

QString CUtilUrlPaser::GetJumpType() const { return GetValue(u"jtype"_s); }

// Takes the text from the first "http" on, or all of it without one. The first '&' becomes '?',
// because the target's own parameters were joined on with '&': "page&x=1&y=2" becomes
// "page?x=1&y=2".
QString CUtilUrlPaser::GetJumpUrl() const {
  qsizetype at = m_jump.indexOf(u"http"_s);
  if (at < 0) at = m_jump.indexOf(u"HTTP"_s);
  QString target = at < 0 ? m_jump : m_jump.mid(at);
  const qsizetype amp = target.indexOf(u'&');
  if (amp >= 0) target[amp] = u'?';
  return target;
}
