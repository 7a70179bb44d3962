/*
 * Finds values in an ini file kept as raw byte lines and converts them to a string or an integer.
 * Load fills the lines and sets the loaded flag, without which GetString and GetInt fail. GetInt
 * goes through GetString, which takes its line from FindKey, so the loose matching there decides
 * which value is returned.
 */
#include "ini_reader.h"

#include <QFile>

#include "port/codepage.h"

namespace renewkit {

namespace {

QByteArray WithoutLeadingBlanks(const QByteArray& line) {
  qsizetype i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.mid(i);
}

}  // namespace

int DecimalPrefix(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  qint64 value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // The cap at 2147483648 on each digit keeps a long number from overflowing: "99999999999" ends
    // as 2147483647 after the clamp, and with a minus sign as -2147483648.
    value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(1) << 31);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

CIniFile::~CIniFile() {
  // A reader that never loaded has no lines, and opening its path for writing would create or
  // empty that file.
  if (!m_loaded) return;
  QFile file(m_path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  for (const QByteArray& line : m_lines) (void)file.write(line + '\n');
}

bool CIniFile::Load(const QString& path, bool create) {
  m_lines.clear();
  m_path = path;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray all = file.readAll();
    m_lines = all.split('\n');
    // A final newline makes split yield one more, empty element, which the destructor would write
    // back as an extra line.
    if (all.endsWith('\n')) m_lines.removeLast();
    for (QByteArray& line : m_lines) {
      if (line.endsWith('\r')) line.chop(1);
    }
    m_loaded = true;
    return true;
  }
  if (create && file.open(QIODevice::WriteOnly)) {
    m_loaded = true;
    return true;
  }
  return m_loaded;
}

int CIniFile::FindKey(const QByteArray& section, const QByteArray& key) const {
  const qsizetype count = m_lines.size();
  for (qsizetype i = 0; i < count; ++i) {
    const QByteArray header = WithoutLeadingBlanks(m_lines[i]);
    if (!header.contains('[') || header.indexOf(section, 1) < 1) continue;
    // The walk goes on from the header with the same counter, so its end ends the search.
    for (++i; i < count; ++i) {
      const QByteArray line = WithoutLeadingBlanks(m_lines[i]);
      if (line.contains("//")) continue;
      if (line.contains(key)) return static_cast<int>(i + 1);
      if (line.contains('[')) return kSectionEnded;
    }
    return kNotFound;
  }
  return kNotFound;
}

bool CIniFile::GetString(const QByteArray& section, const QByteArray& key, QString& out) const {
  if (!m_loaded) return false;
  const int index = FindKey(section, key);
  // Both misses are negative and a hit is at least 1, so one test covers them; `out` is left alone
  // on a miss.
  if (index <= 0) return false;
  const QByteArray& line = m_lines[index - 1];
  // Only the first '=' divides the line, so "a=b=c" gives "b=c"; a line without one is returned
  // whole.
  const qsizetype equals = line.indexOf('=');
  out = port::FromCp936(equals < 0 ? line : line.mid(equals + 1)).trimmed();
  return true;
}

bool CIniFile::GetInt(const QByteArray& section, const QByteArray& key, int& out) const {
  QString text;
  out = 0;
  if (!GetString(section, key, text)) return false;
  out = DecimalPrefix(text);
  return true;
}

}  // namespace renewkit
