// Reading the platform's configuration files: the ".dat" form preferred over the XML file,
// identifiers in their two text forms, and the shared walk over one registry's section.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "port/com.h"

struct IBaseData;

namespace core {

// Loads `path` into `data`. When the ".dat" file of the same name opens, it is used and the
// XML file is not read and rootName stays empty; otherwise the XML file is read and rootName
// gets its document element. E_FAIL on any failure.
[[nodiscard]] HRESULT LoadConfigFile(const QString& path, IBaseData* data, std::optional<QString>* rootName);

// Decodes the ".dat" form: marker 120 and a byte count (16-bit big-endian each), then a
// packed data object. Bytes after the payload are ignored.
[[nodiscard]] HRESULT DecodeDatForm(const QByteArray& bytes, IBaseData* data);

// A GUID in braced registry form, or the 36-character form without braces.
std::optional<GUID> ParseIdentifier(const QString& text);

// The text of a "str" field; nullopt when the field is missing.
std::optional<QString> ReadText(IBaseData* data, const char16_t* name);

// The folder of a registry section: the base folder, plus "path" and '/' when "path" is set.
QString SectionFolder(const QString& baseFolder, IBaseData* section);

// The log texts of one registry's section.
struct SectionTexts {
  const char16_t* tag;
  const char16_t* tooMany;
  const char16_t* cannotRead;
  const char16_t* noEntries;
  const char16_t* badEntry;
};

enum class SectionResult {
  Absent,     // no section element: nothing to do
  Refused,    // duplicated or unreadable; logged
  NoEntries,  // the section holds no entry; logged
  Read,
};

// Walks the entries of the one `sectionName` element of `config` in document order. `onSection`
// sees the section element first; `onEntry` sees each readable entry.
SectionResult ReadSection(IBaseData* config, const char16_t* sectionName, const char16_t* entryName,
                          const SectionTexts& texts, const std::function<void(IBaseData*)>& onSection,
                          const std::function<void(IBaseData*)>& onEntry);

}  // namespace core
