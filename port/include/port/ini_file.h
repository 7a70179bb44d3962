// INI files read with the rules the system's files were written for: section and key names
// compared without regard to case and trimmed, the first matching section and key win, a
// line whose first non-blank character is ';' is a comment, values are trimmed and lose one
// pair of matching surrounding quotes ('...' or "..."), and nothing after the '=' is treated
// as a comment. Text is UTF-16 or UTF-8 when the file begins with its byte-order mark, code
// page 936 otherwise.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

namespace port {

class ZV_API IniFile {
 public:
  // The file's contents; nullopt when it cannot be read.
  static std::optional<IniFile> Load(const QString& path);
  static IniFile Parse(const QByteArray& bytes);

  // The value of `key` in `section`; nullopt when either is missing. A key line without '='
  // has an empty value.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // As a fixed buffer of `capacity` characters receives it: `fallback` when missing, cut to
  // at most capacity - 1 characters (empty for a capacity of 0 or less).
  QString ReadString(const QString& section, const QString& key, const QString& fallback, int capacity) const;

 private:
  struct Entry {
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };
  std::vector<Section> m_sections;  // keys above the first header sit in a section named ""
};

}  // namespace port
