// Strict number parsing, number formatting and host:port splitting.
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "shared/str_util.h"

namespace StrUtil {
namespace {

// Chooses what Parse skips ahead of the sign. With SpaceAndZeros, blanks and zeros may mix, so "
// 00-5" reads as -5; with Space the same text stops at the minus and fails.
enum class Lead { Space, SpaceAndZeros };

struct Rules {
  Lead lead;
  bool allowMinus;
  bool hex;
  std::uint64_t max;  // largest accepted magnitude
};

constexpr Rules kIntA{Lead::Space, true, false, 2147483647u};
constexpr Rules kUIntA{Lead::Space, false, false, 4294967295u};
constexpr Rules kIntW{Lead::SpaceAndZeros, true, false, 2147483647u};
constexpr Rules kUIntW{Lead::SpaceAndZeros, false, false, 4294967295u};
constexpr Rules kHexW{Lead::Space, false, true, 4294967295u};
constexpr Rules kInt64W{Lead::Space, true, false, std::uint64_t(std::numeric_limits<std::int64_t>::max())};

struct Parsed {
  bool ok = false;
  bool negative = false;
  std::uint64_t value = 0;  // the digits' value modulo 2^64
};

template <typename Char>
bool IsSpace(Char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

template <typename Char>
int DigitValue(Char c, bool hex) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// Walks the text once: leading blanks, sign, hex prefix, digits, trailing blanks, and then the
// terminator must follow. The value is filled in even when ok is false, and SplitHostPort relies
// on that. Null or empty text fails with value 0.
template <typename Char>
Parsed Parse(const Char* text, const Rules& rules) {
  Parsed r;
  if (!text || !*text) return r;
  const Char* p = text;
  while (IsSpace(*p) || (rules.lead == Lead::SpaceAndZeros && *p == '0')) ++p;
  if (*p == '+') {
    ++p;
  } else if (rules.allowMinus && *p == '-') {
    r.negative = true;
    ++p;
  }
  // The 0x prefix is optional and its x is lower-case only: in "0X1F" the digits stop at the X, so
  // the parse fails with value 0.
  if (rules.hex && *p == '0') {
    ++p;
    if (*p == 'x') ++p;
    while (*p == '0') ++p;
  }
  const unsigned base = rules.hex ? 16 : 10;
  bool overflow = false;
  for (int d; (d = DigitValue(*p, rules.hex)) >= 0; ++p) {
    // Dividing the limit avoids overflowing the test itself. With max 2147483647 and value
    // 214748364, a 7 gives 214748364 and passes, while an 8 gives 214748363 and fails. The flag
    // stays set because a wrapped value could look small again.
    if (!overflow && r.value > (rules.max - unsigned(d)) / base) overflow = true;
    r.value = r.value * base + unsigned(d);
  }
  while (IsSpace(*p)) ++p;
  r.ok = *p == 0 && !overflow;
  return r;
}

template <typename Out>
Out SignedResult(const Parsed& p) {
  using U = std::make_unsigned_t<Out>;
  // Negating in the unsigned type is defined for any magnitude, where negating a signed value may
  // overflow. For a 32-bit Out, 5 becomes 4294967291, which converts to -5.
  const U magnitude = static_cast<U>(p.value);
  return static_cast<Out>(p.negative ? U(0) - magnitude : magnitude);
}

template <typename Char>
bool ParseUInt(const Char* text, const Rules& rules, DWORD& out) {
  const Parsed p = Parse(text, rules);
  out = static_cast<DWORD>(p.value);
  return p.ok;
}

template <typename Char, typename Out>
bool ParseInt(const Char* text, const Rules& rules, Out& out) {
  const Parsed p = Parse(text, rules);
  out = SignedResult<Out>(p);
  return p.ok;
}

}  // namespace

QByteArray UIntToStrA(DWORD value) { return QByteArray::number(value); }

bool StrToIntA(const char* text, LONG& out) { return ParseInt(text, kIntA, out); }
bool StrToUIntA(const char* text, DWORD& out) { return ParseUInt(text, kUIntA, out); }
bool StrToIntW(const char16_t* text, LONG& out) { return ParseInt(text, kIntW, out); }
bool StrToUIntW(const char16_t* text, DWORD& out) { return ParseUInt(text, kUIntW, out); }
bool HexStrToUIntW(const char16_t* text, DWORD& out) { return ParseUInt(text, kHexW, out); }
bool StrToInt64W(const char16_t* text, INT64& out) { return ParseInt(text, kInt64W, out); }

bool StrToIntW(const QString& text, LONG& out) {
  // utf16() is zero-terminated, which Parse needs in order to stop; a U+0000 inside the string
  // ends the number there.
  return StrToIntW(reinterpret_cast<const char16_t*>(text.utf16()), out);
}
bool StrToUIntW(const QString& text, DWORD& out) {
  return StrToUIntW(reinterpret_cast<const char16_t*>(text.utf16()), out);
}
bool HexStrToUIntW(const QString& text, DWORD& out) {
  return HexStrToUIntW(reinterpret_cast<const char16_t*>(text.utf16()), out);
}
bool StrToInt64W(const QString& text, INT64& out) {
  return StrToInt64W(reinterpret_cast<const char16_t*>(text.utf16()), out);
}

bool SplitHostPort(const QString& text, QString& host, WORD& port) {
  const qsizetype colon = text.indexOf(u':');
  if (text.isEmpty() || colon < 0) return false;
  // The host is written before the port is known to be usable, so "srv:" sets host to "srv" and
  // port to 0 and still returns false.
  host = text.left(colon);
  DWORD value = 0;
  // Only the leading digits count: "80abc" is port 80.
  (void)StrToUIntW(text.mid(colon + 1), value);
  port = static_cast<WORD>(value & 0xFFFF);
  return port != 0 && value < 65535;
}

QString Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  QString out = QString::vasprintf(format, args);
  va_end(args);
  return out;
}

QByteArray FormatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass consumes args, so the writing pass needs its own copy, taken before the
  // first use.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  QByteArray out;
  if (length > 0) {
    out.resize(length);
    // The extra byte is the terminator: QByteArray keeps room for one behind its size.
    std::vsnprintf(out.data(), std::size_t(length) + 1, format, again);
  }
  va_end(again);
  return out;
}

}  // namespace StrUtil
