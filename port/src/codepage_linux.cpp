#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "port/codepage.h"

using namespace Qt::StringLiterals;

namespace port {
namespace {

// One converter per direction, reset before each use; iconv handles are not thread-safe, so
// each use holds its converter's lock.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }

  // Converts `in`; on an unconvertible or invalid sequence calls `onBad` with the output so
  // far and skips `skip` input bytes.
  template <typename OnBad>
  QByteArray Convert(const char* in, std::size_t inLeft, std::size_t skip, OnBad onBad) {
    std::lock_guard lock(m_mutex);
    QByteArray out;
    if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    auto* src = const_cast<char*>(in);
    while (inLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
      out.append(buffer, qsizetype(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated at the end): replace and move on.
      const std::size_t step = std::min(skip, inLeft);
      src += step;
      inLeft -= step;
      onBad(out);
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, qsizetype(dst - buffer));
    return out;
  }

 private:
  iconv_t m_cd;
  std::mutex m_mutex;
};

Converter& Encoder() {
  static Converter c("CP936", "UTF-16LE");
  return c;
}

Converter& Decoder() {
  static Converter c("UTF-16LE", "CP936");
  return c;
}

// Whole-text loops without an early exit, which the compiler turns into vector code.
bool IsAscii(QStringView text) {
  char16_t units = 0;
  for (const QChar c : text) units |= c.unicode();
  return units < 0x80;
}

bool IsAscii(const char* bytes, qsizetype size) {
  unsigned char units = 0;
  for (qsizetype i = 0; i < size; ++i) units |= static_cast<unsigned char>(bytes[i]);
  return units < 0x80;
}

}  // namespace

// Code page 936 keeps ASCII as it is, so ASCII-only text (most protocol text) skips iconv.
QByteArray ToCp936(const QString& text) {
  if (IsAscii(text)) return text.toLatin1();
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // A surrogate pair that cannot convert is skipped as one unit by skipping two bytes twice;
  // each skipped unit yields one '?'.
  return Encoder().Convert(utf16.constData(), std::size_t(utf16.size()), 2, [](QByteArray& out) { out.append('?'); });
}

QString FromCp936(const char* bytes, qsizetype size) {
  if (size <= 0) return bytes ? QString(u""_s) : QString();
  if (IsAscii(bytes, size)) return QString::fromLatin1(bytes, size);
  const QByteArray utf16 = Decoder().Convert(bytes, std::size_t(size), 1, [](QByteArray& out) {
    out.append("\xFD\xFF", 2);  // U+FFFD, little-endian
  });
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

QString FromCp936(const QByteArray& bytes) { return FromCp936(bytes.constData(), bytes.size()); }

}  // namespace port
