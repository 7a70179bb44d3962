/*
 * Loads configuration trees and walks their sections for the registries. LoadConfigFile fills an
 * IBaseData from a binary ".dat" sibling when that opens, otherwise from the XML file itself.
 * ReadSection then finds the single section and hands its entries to call-backs, which use
 * ReadText, ParseIdentifier and SectionFolder to interpret the fields.
 */
#include "config_file.h"

#include <QFile>
#include <QFileInfo>

#include "core_log.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/xml_util.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
constexpr quint16 kDatMarker = 120;
constexpr qint64 kMaxDatSize = qint64(1) << 32;

// Each byte passes through quint8 first, because a signed char of 0x80 or above would spread its
// sign into the high byte.
quint16 ReadBigEndian16(const char* p) { return quint16((quint16(quint8(p[0])) << 8) | quint8(p[1])); }

// The file name with its extension replaced by ".dat" (appended when there is none).
QString DatPathOf(const QString& path) {
  // A dot before the last slash belongs to a folder: "a.b/core" gives "a.b/core.dat", not "a.dat".
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString stem = dot > slash ? path.left(dot) : path;
  return stem + u".dat"_s;
}
}  // namespace

HRESULT DecodeDatForm(const QByteArray& bytes, IBaseData* data) {
  if (!data || bytes.size() < 4) return E_FAIL;
  if (ReadBigEndian16(bytes.constData()) != kDatMarker) return E_FAIL;
  const quint16 count = ReadBigEndian16(bytes.constData() + 2);
  // The payload may be shorter than the file, so bytes after it are ignored: 00 78 00 05 needs at
  // least 9 bytes in all.
  if (bytes.size() - 4 < count) return E_FAIL;
  const HRESULT hr = data->LoadFromBytes(count, reinterpret_cast<const BYTE*>(bytes.constData() + 4));
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT LoadConfigFile(const QString& rawPath, IBaseData* data, std::optional<QString>* rootName) {
  if (!data) return E_FAIL;
  if (rootName) rootName->reset();
  QString path = rawPath;
  path.replace(u'\\', u'/');

  QFile dat(DatPathOf(path));
  // Once the ".dat" file opens, its result is final: a damaged one fails the load without trying
  // the XML, and rootName stays empty even on success.
  if (dat.open(QIODevice::ReadOnly)) {
    const qint64 size = dat.size();
    if (size < 0 || size >= kMaxDatSize) return E_FAIL;
    const QByteArray bytes = dat.readAll();
    if (bytes.size() != size) return E_FAIL;
    return DecodeDatForm(bytes, data);
  }

  QString root;
  if (!BaseData::LoadXmlFile(path, &root, data)) return E_FAIL;
  if (rootName) *rootName = root;
  return S_OK;
}

std::optional<GUID> ParseIdentifier(const QString& text) {
  // The dashed form without braces gets them before parsing; other text goes to the parser
  // unchanged.
  if (text.size() == 36 && text[8] == u'-' && text[13] == u'-' && text[18] == u'-' && text[23] == u'-')
    return GUID::FromString(u"{"_s + text + u"}"_s);
  return GUID::FromString(text);
}

std::optional<QString> ReadText(IBaseData* data, const char16_t* name) {
  if (!data) return std::nullopt;
  BStr value;
  if (FAILED(data->GetStr(name, value.Put()))) return std::nullopt;
  // A null string becomes an empty text, so nullopt is left for a null `data` or a failed read.
  return value.IsNull() ? u""_s : value.ToQString();
}

QString SectionFolder(const QString& baseFolder, IBaseData* section) {
  const QString sub = ReadText(section, u"path").value_or(QString());
  if (sub.isEmpty()) return baseFolder;
  // No separator is inserted here, so baseFolder must already end in one: "C:/app/" with "x\y"
  // gives "C:/app/x/y/".
  QString folder = baseFolder + sub;
  folder.replace(u'\\', u'/');
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

SectionResult ReadSection(IBaseData* config, const char16_t* sectionName, const char16_t* entryName,
                          const SectionTexts& texts, const std::function<void(IBaseData*)>& onSection,
                          const std::function<void(IBaseData*)>& onEntry) {
  ComPtr<IBaseArray> sections;
  if (FAILED(config->GetArray(sectionName, sections.Put())) || !sections) return SectionResult::Absent;
  UINT sectionCount = 0;
  if (FAILED(sections->GetCount(&sectionCount)) || sectionCount == 0) return SectionResult::Absent;
  if (sectionCount > 1) {
    LogLine(texts.tag, QString::fromUtf16(texts.tooMany));
    return SectionResult::Refused;
  }
  ComPtr<IBaseData> section;
  if (FAILED(sections->GetData(0, section.Put())) || !section) {
    LogLine(texts.tag, QString::fromUtf16(texts.cannotRead));
    return SectionResult::Refused;
  }
  // Runs before the entries are looked up, so onEntry can rely on what it sets, such as the
  // section's folder.
  if (onSection) onSection(section.get());

  ComPtr<IBaseArray> entries;
  UINT entryCount = 0;
  if (FAILED(section->GetArray(entryName, entries.Put())) || !entries || FAILED(entries->GetCount(&entryCount)) ||
      entryCount == 0) {
    LogLine(texts.tag, QString::fromUtf16(texts.noEntries));
    return SectionResult::NoEntries;
  }
  for (UINT i = 0; i < entryCount; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(entries->GetData(i, entry.Put())) || !entry) {
      LogLine(texts.tag, QString::fromUtf16(texts.badEntry));
      // One unreadable entry is logged and skipped; the result is still Read.
      continue;
    }
    onEntry(entry.get());
  }
  return SectionResult::Read;
}

}  // namespace core
