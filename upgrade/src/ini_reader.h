// The upgrade's own reader of Renewkit.ini. It keeps the file's lines and finds keys by its
// own loose rules: a section header matches when the section's name occurs in it, a key
// matches when its name occurs anywhere in a line, and a line holding "//" is a comment
// (so a value such as an address cannot be found by it). Discarding a loaded reader writes
// the lines back unchanged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace renewkit {

class CIniFile {
 public:
  static constexpr int kSectionEnded = -2;
  static constexpr int kNotFound = -1;

  CIniFile() = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  ~CIniFile();

  // Reads the file; with `create` a missing file is created empty. Returns the loaded flag.
  bool Load(const QString& path, bool create);
  // One-based index of the key's line, kSectionEnded when the next section comes first,
  // or kNotFound.
  int FindKey(const QByteArray& section, const QByteArray& key) const;
  bool GetString(const QByteArray& section, const QByteArray& key, QString& out) const;
  bool GetInt(const QByteArray& section, const QByteArray& key, int& out) const;

 private:
  QString m_path;
  QList<QByteArray> m_lines;
  bool m_loaded = false;
};

// The standard decimal conversion: leading blanks, an optional sign, digits up to the first
// other character; 0 when there are none.
int DecimalPrefix(const QString& text);

}  // namespace renewkit
