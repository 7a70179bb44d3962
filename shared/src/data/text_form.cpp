/*
 * Reads the text form by recursive descent, filling data objects and arrays as it goes. One Cursor
 * is passed by reference through the whole parse: the object and array parsers hand each value to
 * ReadFieldValue or ReadElement, which either convert a typed scalar or go back into the parsers
 * through ReadNested. The first failure ends the parse at every level, and whatever was stored
 * before it stays in the target. Callers that need all or nothing must therefore parse into a
 * fresh object or array.
 */
#include "data/text_form.h"

#include <optional>

#include "data/base_data_array.h"
#include "data/base_data_object.h"
#include "shared/str_util.h"

namespace BaseData::detail {
namespace {

// The type names of the text form, compared exactly.
struct TypeName {
  QStringView name;
  BYTE type;
};
// Objects and arrays have no entry, because their opening bracket identifies them; a name absent
// from this table makes ReadTyped fail.
constexpr TypeName kTypeNameTable[] = {
    {u"bool", BVT_BOOL},   {u"byte", BVT_BYTE},   {u"char", BVT_CHAR},   {u"word", BVT_WORD},
    {u"short", BVT_SHORT}, {u"dword", BVT_DWORD}, {u"int", BVT_INT},     {u"str", BVT_STR},
    {u"mem", BVT_MEM},     {u"guid", BVT_GUID},   {u"int64", BVT_INT64},
};

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. Wider
// Unicode spaces are not skipped.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Gives -1 for anything that is not a hex digit, the terminator included, so digit loops stop at
// the end of the text.
int HexDigit(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A cursor over NUL-terminated UTF-16 text; it never moves past the terminator.
class Cursor {
 public:
  explicit Cursor(LPCWSTR p) : m_p(p) {}
  char16_t Peek() const { return *m_p; }
  // At the terminator this gives NUL again instead of reading beyond the text.
  char16_t PeekNext() const { return *m_p ? m_p[1] : u'\0'; }
  void Step() {
    if (*m_p) ++m_p;
  }
  // Steps over c only when it is the current character. Asking for NUL fails, so the terminator is
  // not consumed.
  bool Take(char16_t c) {
    if (*m_p != c || c == u'\0') return false;
    ++m_p;
    return true;
  }
  LPCWSTR Position() const { return m_p; }

  // White space and comments.
  void Skip() {
    // Loops because white space and comments may follow one another in any order.
    for (;;) {
      if (IsSpace(Peek())) {
        Step();
      } else if (Peek() == u'/' && PeekNext() == u'/') {
        while (Peek() && Peek() != u'\r' && Peek() != u'\n') Step();
      } else if (Peek() == u'/' && PeekNext() == u'*') {
        Step();
        Step();
        while (Peek() && !(Peek() == u'*' && PeekNext() == u'/')) Step();
        // These pass the closing pair; in an unclosed comment the cursor is at the terminator and
        // Step does nothing.
        Step();
        Step();
      } else {
        return;
      }
    }
  }

  // A double-quoted string with escapes; nullopt when it is not one.
  std::optional<QString> Quoted() {
    if (!Take(u'"')) return std::nullopt;
    QString text;
    for (;;) {
      const char16_t c = Peek();
      // The text ended before the closing quote.
      if (c == u'\0') return std::nullopt;
      Step();
      if (c == u'"') return text;
      if (c != u'\\') {
        text.append(QChar(c));
        continue;
      }
      const char16_t e = Peek();
      if (e == u'\0') return std::nullopt;
      Step();
      switch (e) {
        case u'n':
          text.append(QChar(u'\n'));
          break;
        case u'r':
          text.append(QChar(u'\r'));
          break;
        case u't':
          text.append(QChar(u'\t'));
          break;
        case u'x':
        case u'X': {
          // Takes up to four hex digits, as many as follow: "\x41" gives "A", but "\x41b" gives
          // the single unit 0x41B. A shorter escape must not be followed by a character that is
          // itself a hex digit.
          int value = 0, digits = 0;
          for (int d; digits < 4 && (d = HexDigit(Peek())) >= 0; ++digits, Step()) value = value * 16 + d;
          if (digits == 0) return std::nullopt;
          text.append(QChar(char16_t(value)));
          break;
        }
        default:
          if (e >= u'0' && e <= u'7') {
            // Up to three octal digits, the first already in e: "\101" goes 1, 8, 65 and gives
            // "A". The largest, "\777", is 511 and fits one unit.
            int value = e - u'0';
            for (int digits = 1; digits < 3 && Peek() >= u'0' && Peek() <= u'7'; ++digits, Step())
              value = value * 8 + (Peek() - u'0');
            text.append(QChar(char16_t(value)));
          } else {
            text.append(QChar(e));  // \\, \" and any other character stand for themselves
          }
      }
    }
  }

  // A type name: a letter or "_", then letters, digits or "_".
  QStringView TypeName() {
    // The result is a view into the parsed text, not a copy; it is empty, with the cursor unmoved,
    // when no name starts here.
    LPCWSTR start = m_p;
    if (!IsAsciiLetter(Peek()) && Peek() != u'_') return {};
    while (IsAsciiLetter(Peek()) || IsDigit(Peek()) || Peek() == u'_') Step();
    return QStringView(start, m_p - start);
  }

 private:
  LPCWSTR m_p;
};

// Looks at the first character, then at the whole word: "", "0", "01" and "False" are false, while
// "1", "true" and even "no" are true.
bool ParseBool(const QString& text) {
  if (text.isEmpty() || text.front() == u'0' || text.front() == u' ') return false;
  return text.compare(u"false", Qt::CaseInsensitive) != 0;
}

std::optional<Value> ParseUnsigned(const QString& text, DWORD max) {
  DWORD v = 0;
  // A number above max is refused, not truncated: "256" fails as a byte.
  if (!StrUtil::StrToUIntW(text, v) || v > max) return std::nullopt;
  return Value(v);
}

std::optional<GUID> ParseGuid(const QString& text) {
  // 36 characters is the length of a GUID without braces, so they are added here; other lengths
  // are passed on as written.
  if (text.size() == 36) return GUID::FromString(u'{' + text + u'}');
  return GUID::FromString(text);
}

// Converts the text of a typed value; nullopt when it does not convert.
std::optional<Value> ConvertTyped(BYTE type, const QString& text) {
  switch (type) {
    case BVT_BOOL:
      return Value(BoolBits(ParseBool(text)));
    case BVT_BYTE:
      return ParseUnsigned(text, 0xFF);
    case BVT_WORD:
      return ParseUnsigned(text, 0xFFFF);
    case BVT_DWORD:
      return ParseUnsigned(text, 0xFFFFFFFFu);
    case BVT_CHAR:
      // Only the first character counts, so "AB" stores "A"; it must fit in one byte.
      if (text.isEmpty() || text.front().unicode() > 0xFF) return std::nullopt;
      return Value(CharBits(CHAR(text.front().unicode())));
    case BVT_SHORT: {
      // Unlike word, short has no range check of its own: "70000" is stored as 4464.
      LONG v = 0;
      if (!StrUtil::StrToIntW(text, v)) return std::nullopt;
      return Value(ShortBits(SHORT(v)));  // the low 16 bits
    }
    case BVT_INT: {
      LONG v = 0;
      if (!StrUtil::StrToIntW(text, v)) return std::nullopt;
      // Keeps the same 32 bits, so "-1" is held as 0xFFFFFFFF.
      return Value(DWORD(v));
    }
    case BVT_INT64: {
      INT64 v = 0;
      if (!StrUtil::StrToInt64W(text, v)) return std::nullopt;
      return Value(v);
    }
    case BVT_STR:
      return Value(text);
    case BVT_MEM: {
      CBuffer bytes;
      if (!StrUtil::HexToBytes(text, bytes)) return std::nullopt;
      return Value(bytes.ToByteArray());
    }
    case BVT_GUID: {
      const std::optional<GUID> g = ParseGuid(text);
      if (!g) return std::nullopt;
      return Value(*g);
    }
    default:
      return std::nullopt;
  }
}

struct Typed {
  BYTE type;
  Value value;
};

// type-name ":" quoted-string, with nothing between the three.
std::optional<Typed> ReadTyped(Cursor& c) {
  const QStringView name = c.TypeName();
  // No Skip between the parts, so a space on either side of the colon fails.
  if (name.isEmpty() || !c.Take(u':')) return std::nullopt;
  std::optional<QString> text = c.Quoted();
  if (!text) return std::nullopt;
  for (const TypeName& entry : kTypeNameTable) {
    if (entry.name != name) continue;
    std::optional<Value> value = ConvertTyped(entry.type, *text);
    if (!value) return std::nullopt;
    return Typed{entry.type, std::move(*value)};
  }
  return std::nullopt;
}

// One character is enough to tell a typed value from a nested "[" or "{".
bool StartsTyped(char16_t c) { return IsAsciiLetter(c) || c == u'_'; }

HRESULT ParseObjectAt(CBaseData& data, Cursor& c, int depth);
HRESULT ParseArrayAt(CBaseArray& array, Cursor& c, int depth);

// A nested object or array, made and stored first, then filled.
template <typename Child, typename Store, typename Parse>
HRESULT ReadNested(Cursor& c, int depth, ComPtr<Child> child, Store store, Parse parse) {
  if (!child) return E_OUTOFMEMORY;
  // Checked before the store, so a child nested too deeply is not added to its parent. This also
  // bounds the recursion.
  if (depth >= kMaxDepth) return E_FAIL;
  // A refused store ends the parse before any of the child's text is read. If the child's own text
  // fails later, the parent is not rolled back.
  if (const HRESULT hr = store(child); FAILED(hr)) return hr;
  return parse(*child, c, depth + 1);
}

HRESULT ReadFieldValue(CBaseData& data, const QString& name, Cursor& c, int depth) {
  const LPCWSTR n = Wide(name);
  if (StartsTyped(c.Peek())) {
    std::optional<Typed> typed = ReadTyped(c);
    if (!typed) return E_FAIL;
    return data.Set(n, typed->type, std::move(typed->value));
  }
  if (c.Peek() == u'[')
    return ReadNested(
        c, depth, NewArray(), [&](auto& a) { return data.SetArray(n, a.get()); }, ParseArrayAt);
  if (c.Peek() == u'{')
    return ReadNested(
        c, depth, NewData(), [&](auto& d) { return data.SetData(n, d.get()); }, ParseObjectAt);
  return E_FAIL;
}

HRESULT ReadElement(CBaseArray& array, Cursor& c, int depth) {
  if (StartsTyped(c.Peek())) {
    std::optional<Typed> typed = ReadTyped(c);
    if (!typed) return E_FAIL;
    return array.Add(typed->type, std::move(typed->value));
  }
  if (c.Peek() == u'[')
    return ReadNested(
        c, depth, NewArray(), [&](auto& a) { return array.AddArray(a.get()); }, ParseArrayAt);
  if (c.Peek() == u'{')
    return ReadNested(
        c, depth, NewData(), [&](auto& d) { return array.AddData(d.get()); }, ParseObjectAt);
  return E_FAIL;
}

HRESULT ParseObjectAt(CBaseData& data, Cursor& c, int depth) {
  // Clearing comes before the bracket check, so even text that holds no object empties the target.
  data.ClearFields();
  c.Skip();
  if (!c.Take(u'{')) return E_FAIL;
  c.Skip();
  // Testing for a quote after each comma allows both "{ }" and a trailing comma, as in { "a" =
  // int:"1", }.
  while (c.Peek() == u'"') {
    std::optional<QString> name = c.Quoted();
    if (!name) return E_FAIL;
    c.Skip();
    if (!c.Take(u'=')) return E_FAIL;
    c.Skip();
    if (const HRESULT hr = ReadFieldValue(data, *name, c, depth); FAILED(hr)) return hr;
    c.Skip();
    if (!c.Take(u',')) break;
    c.Skip();
  }
  return c.Take(u'}') ? S_OK : E_FAIL;
}

HRESULT ParseArrayAt(CBaseArray& array, Cursor& c, int depth) {
  // Nothing is cleared here: elements are added after those the array already holds.
  c.Skip();
  if (!c.Take(u'[')) return E_FAIL;
  c.Skip();
  // At the end of the text the loop is still entered, and ReadElement fails on the terminator.
  while (c.Peek() != u']') {
    if (const HRESULT hr = ReadElement(array, c, depth); FAILED(hr)) return hr;
    c.Skip();
    if (!c.Take(u',')) break;
    c.Skip();
  }
  return c.Take(u']') ? S_OK : E_FAIL;
}

template <typename Target, typename Parse>
HRESULT ParseWhole(Target& target, LPCWSTR text, Parse parse) {
  Cursor c(text);
  if (const HRESULT hr = parse(target, c, 0); FAILED(hr)) return hr;
  // Trailing white space and comments are accepted; any other character fails the load, though the
  // target is already filled.
  c.Skip();
  return c.Peek() == u'\0' ? S_OK : E_FAIL;
}

}  // namespace

HRESULT ParseObjectText(CBaseData& data, LPCWSTR position, LPCWSTR* end, int depth) {
  if (!position) return E_INVALIDARG;
  Cursor c(position);
  const HRESULT hr = ParseObjectAt(data, c, depth);
  // On failure *end keeps its old value, so callers must check the result before using it.
  if (SUCCEEDED(hr) && end) *end = c.Position();
  return hr;
}

HRESULT ParseArrayText(CBaseArray& array, LPCWSTR position, LPCWSTR* end, int depth) {
  if (!position) return E_INVALIDARG;
  Cursor c(position);
  // Calls ParseArrayAt directly, so a starting depth above zero leaves that many fewer levels for
  // nested values.
  const HRESULT hr = ParseArrayAt(array, c, depth);
  if (SUCCEEDED(hr) && end) *end = c.Position();
  return hr;
}

HRESULT LoadObjectText(CBaseData& data, LPCWSTR text) { return ParseWhole(data, text, ParseObjectAt); }
HRESULT LoadArrayText(CBaseArray& array, LPCWSTR text) { return ParseWhole(array, text, ParseArrayAt); }

}  // namespace BaseData::detail
