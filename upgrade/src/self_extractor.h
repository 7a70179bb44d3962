// Packages: any file whose end carries a directory of zlib-compressed entries behind the
// marker "!QOPA_SFX!" and the format "1.10". Packages come from outside: the directory is
// checked against the file, and an entry whose name leaves the target folder, whose path
// runs through a link, whose data inflates beyond the limit or whose stream is damaged is
// not written.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

class QFile;

namespace renewkit {

class CSelfExtractor {
 public:
  static constexpr int kCannotOpen = 1000;
  static constexpr int kNotPackage = 1001;  // also a directory that does not fit the file
  static constexpr int kSuccess = 1002;
  static constexpr int kNoEntries = 1004;
  static constexpr int kEntryFailed = 1005;
  static constexpr int kCannotReopen = 1006;

  static constexpr std::uint32_t kMaxEntries = 256;
  static constexpr std::uint32_t kMaxNameLength = 999;
  static constexpr qint64 kMaxEntrySize = qint64{1} << 30;

  struct Entry {
    QString name;
    QString outputPath;
    std::uint32_t dataOffset = 0;
    std::uint32_t unused = 0;
    std::uint32_t compressedLength = 0;
  };

  int ReadDirectory(const QString& packagePath);
  int ExtractAll(const QString& targetFolder, const QString& packagePath);
  int ExtractEntry(QFile& package, std::size_t index, const QString& targetFolder);
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

}  // namespace renewkit
