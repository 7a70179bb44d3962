/*
 * Builds QStrings from printf-style UTF-16 formats with Windows conventions, such as %s taking
 * wide text. FormatWide scans one conversion at a time, gathers flags, width, precision and size
 * into a Spec, and then fetches the argument type these imply. Numbers go through the C library in
 * FormatNumber, while text is converted and then cut and padded by Pad. FormatTexts is a separate,
 * stricter formatter that knows only %s and %% and takes its values from a list.
 */
#include "port/wformat.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace port {

namespace {

enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble };

struct Spec {
  std::string flags;
  // Here and for precision, -1 means not given, which differs from 0: %.0s cuts the text to
  // nothing.
  int width = -1;
  int precision = -1;
  Size size = Size::Default;
};

// Formats one numeric conversion through the C library with an ASCII format text.
template <typename T>
QString FormatNumber(const Spec& spec, const char* length, char conversion, T value) {
  // Flag '-', width 8, length "ll" and conversion 'd' give "%-8lld". The value's type must match
  // length and conversion, since snprintf reads it on trust.
  std::string fmt = "%" + spec.flags;
  if (spec.width >= 0) fmt += std::to_string(spec.width);
  if (spec.precision >= 0) fmt += "." + std::to_string(spec.precision);
  fmt += length;
  fmt += conversion;
  char small[128];
  const int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
  if (n < 0) return {};
  // snprintf returns the full length without the terminator, so a text of 128 characters no longer
  // fits and is formatted again into a buffer of n + 1.
  if (static_cast<std::size_t>(n) < sizeof small) return QString::fromLatin1(small, n);
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), fmt.c_str(), value);
  return QString::fromLatin1(big.data(), n);
}

QString Pad(QString text, const Spec& spec) {
  // For text the precision is a maximum length, applied before padding: "abcdef" under %8.3s
  // becomes five spaces and "abc". Lengths count UTF-16 units.
  if (spec.precision >= 0 && text.size() > spec.precision) text.truncate(spec.precision);
  if (spec.width > text.size()) {
    const QString fill(spec.width - text.size(), u' ');
    text = spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
  }
  return text;
}

QString WideText(const char16_t* text) { return text ? QString::fromUtf16(text) : QStringLiteral("(null)"); }

QString NarrowText(const char* text) { return text ? QString::fromLocal8Bit(text) : QStringLiteral("(null)"); }

}  // namespace

QString FormatWide(const char16_t* format, va_list args) {
  QString out;
  if (!format) return out;
  va_list ap;
  // Works on a copy, so the caller's list stays where it was. The loop has no return, so va_end
  // below is always reached.
  va_copy(ap, args);
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      const char16_t* start = p;
      while (*p && *p != u'%') ++p;
      out.append(QStringView(start, p - start));
      continue;
    }
    // Kept so that an unknown or cut-off conversion can be copied out as written.
    const char16_t* const conversionStart = p++;
    if (*p == u'%') {
      out.append(u'%');
      ++p;
      continue;
    }
    Spec spec;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') spec.flags += static_cast<char>(*p++);
    if (*p == u'*') {
      spec.width = va_arg(ap, int);
      // As in C, a negative width argument means left-justified: -6 becomes flag '-' and width 6.
      if (spec.width < 0) {
        spec.flags += '-';
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*p++ - u'0');
    }
    if (*p == u'.') {
      ++p;
      // A dot without digits means precision 0, not a missing one.
      spec.precision = 0;
      if (*p == u'*') {
        // A negative argument stays negative, which FormatNumber and Pad both take as not given.
        spec.precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') spec.precision = spec.precision * 10 + (*p++ - u'0');
      }
    }
    bool narrowText8 = false;  // "h" on s and c
    bool wideText16 = false;   // "l" or "w" on s and c
    // Two-letter sizes are tested before their one-letter forms, or "hh" would be read as "h" with
    // a conversion 'h'. Each look-ahead stops at the first mismatch and so never passes the
    // terminator.
    if (p[0] == u'h' && p[1] == u'h') {
      spec.size = Size::Char;
      p += 2;
    } else if (*p == u'h') {
      spec.size = Size::Short;
      narrowText8 = true;
      ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
      spec.size = Size::Long64;
      p += 2;
    } else if (*p == u'l' || *p == u'w') {
      // A Windows long has 32 bits, so %ld fetches an int even where the C++ long is wider.
      spec.size = Size::Long32;
      wideText16 = true;
      ++p;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      spec.size = Size::Long64;
      p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
      spec.size = Size::Long32;
      p += 3;
    } else if (*p == u'I' || *p == u'z' || *p == u't' || *p == u'j') {
      spec.size = Size::Pointer;
      ++p;
    } else if (*p == u'L') {
      spec.size = Size::LongDouble;
      ++p;
    }
    const char16_t conversion = *p;
    // The format ended inside a conversion, as in "50%": the fragment is kept and the scan stops.
    if (!conversion) {
      out.append(QStringView(conversionStart, p - conversionStart));
      break;
    }
    ++p;
    switch (conversion) {
      case u'd':
      case u'i': {
        std::int64_t v;
        switch (spec.size) {
          // %hhd prints the argument as a signed char: the sign extension is the point.
          case Size::Char:
            v = static_cast<signed char>(va_arg(ap, int));  // NOLINT(bugprone-signed-char-misuse)
            break;
          case Size::Short:
            // Arguments narrower than int arrive promoted, so they are fetched as int and cut
            // afterwards: %hd of 65535 prints -1.
            v = static_cast<short>(va_arg(ap, int));
            break;
          case Size::Long64:
            v = va_arg(ap, long long);
            break;
          case Size::Pointer:
            v = va_arg(ap, std::intptr_t);
            break;
          default:
            v = va_arg(ap, int);
            break;
        }
        // The value already has its final sign and range, so widening it lets one "ll" format
        // serve all sizes.
        out.append(FormatNumber(spec, "ll", 'd', static_cast<long long>(v)));
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        std::uint64_t v;
        switch (spec.size) {
          case Size::Char:
            v = static_cast<unsigned char>(va_arg(ap, unsigned));
            break;
          case Size::Short:
            v = static_cast<unsigned short>(va_arg(ap, unsigned));
            break;
          case Size::Long64:
            v = va_arg(ap, unsigned long long);
            break;
          case Size::Pointer:
            v = va_arg(ap, std::uintptr_t);
            break;
          default:
            // Fetched as unsigned so that widening adds zeros: %x of -1 prints ffffffff, not
            // sixteen digits.
            v = va_arg(ap, unsigned);
            break;
        }
        out.append(FormatNumber(spec, "ll", static_cast<char>(conversion), static_cast<unsigned long long>(v)));
        break;
      }
      case u'c':
      case u'C': {
        const int v = va_arg(ap, int);
        // Plain %c is wide and plain %C narrow; 'h' makes either narrow, and 'l' or 'w' makes %C
        // wide.
        const bool narrow = (conversion == u'C' && !wideText16) || narrowText8;
        QString text = narrow ? QString::fromLocal8Bit(QByteArray(1, static_cast<char>(v)))
                              : QString(QChar(static_cast<char16_t>(v)));
        // A precision would cut the character itself: %.0c would print nothing.
        spec.precision = -1;
        out.append(Pad(text, spec));
        break;
      }
      case u's':
      case u'S': {
        // Decides which pointer type is read: %s and %ls take UTF-16, %hs and plain %S take local
        // 8-bit text.
        const bool narrow = (conversion == u'S' && !wideText16) || narrowText8;
        if (narrow)
          out.append(Pad(NarrowText(va_arg(ap, const char*)), spec));
        else
          out.append(Pad(WideText(va_arg(ap, const char16_t*)), spec));
        break;
      }
      case u'p': {
        const auto v = reinterpret_cast<std::uintptr_t>(va_arg(ap, void*));
        Spec hex = spec;
        // Pointers print as uppercase hex at full width without a prefix: with 8-byte pointers,
        // 0x1F gives fourteen zeros and "1F". The caller's width and '-' flag are applied around
        // that by Pad.
        hex.flags = "0";
        hex.width = static_cast<int>(sizeof(void*) * 2);
        hex.precision = -1;
        out.append(Pad(FormatNumber(hex, "ll", 'X', static_cast<unsigned long long>(v)),
                       Spec{spec.flags, spec.width, -1, {}}));
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        out.append(FormatNumber(spec, "", static_cast<char>(conversion), va_arg(ap, double)));
        break;
      // The argument is still consumed, so that later conversions read their own.
      case u'n':
        (void)va_arg(ap, void*);  // never written through
        break;
      default:
        // Not a conversion: keep the text as written.
        out.append(QStringView(conversionStart, p - conversionStart));
        break;
    }
  }
  va_end(ap);
  return out;
}

// Uses the arguments in order and ignores surplus ones. A missing argument or an unknown
// conversion gives nullopt, not a partial text.
std::optional<QString> FormatTexts(QStringView format, const QStringList& args) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out.append(format[i]);
      continue;
    }
    // A '%' at the very end gives a null QChar, which matches neither case and so also ends in
    // nullopt.
    const QChar conversion = ++i < format.size() ? format[i] : QChar();
    if (conversion == u'%')
      out.append(u'%');
    else if (conversion == u's' && next < args.size())
      out.append(args[next++]);
    else
      return std::nullopt;
  }
  return out;
}

// Wraps its arguments in a va_list for FormatWide; they must match the format in number and type,
// since nothing here can check them.
QString FormatWideV(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  QString out = FormatWide(format, args);
  va_end(args);
  return out;
}

}  // namespace port
