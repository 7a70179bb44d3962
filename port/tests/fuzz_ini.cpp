// INI text from arbitrary bytes (any of the three encodings): reading never fails, and a
// value read into a fixed buffer never outgrows it. The names looked up are the input's own
// bracketed and '='-ended words, so that lookups find something.
#include <algorithm>
#include <cstdlib>

#include <QByteArray>
#include <QList>
#include <QString>

#include "port/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const port::IniFile ini = port::IniFile::Parse(bytes);
  const int capacity = size > 0 ? int(data[0] % 16) : 0;
  QString section;
  for (const QByteArray& line : bytes.split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.startsWith(u'[')) section = text.mid(1, text.indexOf(u']') - 1);
    const QString key = text.left(text.indexOf(u'='));
    (void)ini.Value(section, key);
    if (ini.ReadString(section, key, QStringLiteral("fallback"), capacity).size() > std::max(capacity - 1, 0))
      std::abort();
  }
  return 0;
}
