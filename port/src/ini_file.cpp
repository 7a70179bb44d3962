/*
 * Reads an INI file into a list of sections with their entries, in file order and with duplicates
 * kept. Load reads the bytes, Parse decodes and splits them, and Value searches the result without
 * regard to case. Because the search runs from the front, the first of several equal sections or
 * keys wins.
 */
#include "port/ini_file.h"

#include <QFile>
#include <QStringDecoder>

#include "port/codepage.h"

namespace port {

namespace {

// A byte-order mark selects UTF-16 or UTF-8 and is cut off before decoding; bytes without one are
// taken as code page 936.
QString Decode(const QByteArray& bytes) {
  const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
      if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    return true;
  };
  // Stateless: an odd last byte becomes a replacement character instead of waiting for more.
  constexpr auto kStateless = QStringConverter::Flag::Stateless;
  if (startsWith({0xFF, 0xFE})) return QStringDecoder(QStringConverter::Utf16LE, kStateless).decode(bytes.mid(2));
  if (startsWith({0xFE, 0xFF})) return QStringDecoder(QStringConverter::Utf16BE, kStateless).decode(bytes.mid(2));
  if (startsWith({0xEF, 0xBB, 0xBF})) return QString::fromUtf8(bytes.mid(3));
  return FromCp936(bytes);
}

// Drops one pair of matching quotes around the whole value.
QString Unquote(const QString& value) {
  // The size check keeps a lone quote from being taken as both ends of a pair.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

std::optional<IniFile> IniFile::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return Parse(file.readAll());
}

IniFile IniFile::Parse(const QByteArray& bytes) {
  IniFile ini;
  // A nameless section takes the keys that stand before the first header, so back() below is valid
  // from the start.
  ini.m_sections.push_back(Section{});
  const QString text = Decode(bytes);
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      // The last ']' closes the name, so "[a]b]" names the section "a]b"; text after it is
      // ignored.
      const qsizetype close = line.lastIndexOf(u']');
      if (close > 0) {
        ini.m_sections.push_back(Section{line.mid(1, close - 1).trimmed().toString(), {}});
        continue;
      }
      // Without its ']' the line is read as a key line, as the system's reader does.
    }
    // Only the first '=' separates: "a=b=c" gives the key "a" and the value "b=c". A line without
    // one becomes a key with an empty value.
    const qsizetype equals = line.indexOf(u'=');
    const QStringView key = (equals < 0 ? line : line.left(equals)).trimmed();
    if (key.isEmpty()) continue;
    // Trimming comes before unquoting, so blanks inside the quotes survive.
    const QString value = equals < 0 ? QString() : Unquote(line.mid(equals + 1).trimmed().toString());
    ini.m_sections.back().entries.push_back(Entry{key.toString(), value});
  }
  return ini;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  const QString wantedSection = section.trimmed();
  const QString wantedKey = key.trimmed();
  for (const Section& s : m_sections) {
    if (s.name.compare(wantedSection, Qt::CaseInsensitive) != 0) continue;
    for (const Entry& e : s.entries)
      if (e.key.compare(wantedKey, Qt::CaseInsensitive) == 0) return e.value;
    return std::nullopt;  // only the first section of a name counts
  }
  return std::nullopt;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback, int capacity) const {
  if (capacity <= 0) return {};
  // The capacity counts a terminating zero, as in a C buffer: 5 leaves room for 4 characters. The
  // fallback is cut in the same way.
  return Value(section, key).value_or(fallback).left(capacity - 1);
}

}  // namespace port
