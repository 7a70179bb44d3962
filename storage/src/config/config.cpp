/*
 * Keeps settings objects by section name in one process-wide map and fills them from disk. Loading
 * prefers the packed ".dat" neighbour of the given path and falls back to the text file, whose
 * encoding is detected before parsing. The result goes into the map through SetConfigData, and the
 * string, word and bool readers fetch it back through GetConfigData. A section therefore has to be
 * loaded before its values can be read.
 */
#include "storage/config.h"

#include <map>

#include "config/utf8_check.h"
#include "interfaces/storage_file.h"
#include "log/storage_log.h"
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// Filled on the main thread at start-up and read afterwards, without a lock.
std::map<QString, ComPtr<IBaseData>>& Sections() {
  // Allocated once and not deleted, so no destructor runs at exit and late readers still find a
  // live map.
  static auto* map = new std::map<QString, ComPtr<IBaseData>>;
  return *map;
}

constexpr WORD kPackedMarker = 116;

// True with empty `bytes` for a zero-length file; false means that opening or reading failed. The
// data is copied out of the buffer, so it outlives the buffer and the file.
bool ReadWholeFile(const QString& path, QByteArray& bytes) {
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(path, FileOpen::ShareRead, file.Put()) || !file) return false;
  UINT64 length = 0;
  if (FAILED(file->GetLength64(&length))) return false;
  bytes.clear();
  if (length == 0) return true;
  ComPtr<IBuffer> buffer;
  if (FAILED(file->ReadAll(buffer.Put())) || !buffer) return false;
  DWORD size = 0;
  BYTE* data = nullptr;
  if (FAILED(buffer->GetSize(&size)) || FAILED(buffer->GetData(&data))) return false;
  bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  return true;
}

QString WithViewOrRoot(const QString& path) {
  return StorageBase::FileView::IsFileViewFile(path) ? path : QString::fromUtf16(PathAlias::OSRoot) + path;
}

// The ".dat" form: a big-endian marker and body length, then the packed object.
ComPtr<IBaseData> ReadPackedConfig(const QString& path) {
  QByteArray bytes;
  if (!ReadWholeFile(WithViewOrRoot(path), bytes) || bytes.size() < 4) return nullptr;
  const auto* p = reinterpret_cast<const BYTE*>(bytes.constData());
  const WORD marker = WORD((p[0] << 8) | p[1]);
  const WORD length = WORD((p[2] << 8) | p[3]);
  // With another marker the body counts as empty and the loader gets zero bytes. Example: 00 74 01
  // 02 gives marker 116 and length 258, so the file must hold at least 262 bytes; bytes after the
  // body are ignored.
  const DWORD body = marker == kPackedMarker ? length : 0;
  if (body > DWORD(bytes.size() - 4)) return nullptr;  // a cut-off file
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data || FAILED(data->LoadFromBytes(body, p + 4))) return nullptr;
  return data;
}

QString PackedName(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // A dot counts as the start of an extension only after the last separator: "conf/app.xml"
  // becomes "conf/app.dat", but "a.b/app" becomes "a.b/app.dat".
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString stem = dot > slash ? path.left(dot) : path;
  return stem + u".dat"_s;
}

}  // namespace

namespace BaseConfig {

// Hands out a counted reference to the stored object itself, not a copy. An absent section gives
// S_FALSE, which SUCCEEDED() accepts, so callers must compare with S_OK or check the pointer.
HRESULT GetConfigData(const QString& section, IBaseData** data) {
  if (!data) {
    StorageLog::Assert(u"ppdata==null"_s);
    return E_INVALIDARG;
  }
  const auto it = Sections().find(section.toLower());
  if (it == Sections().end() || !it->second) {
    *data = nullptr;
    return S_FALSE;
  }
  *data = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

// When the section already has an object, the new values are copied into it, so pointers handed
// out earlier see them. Otherwise the caller's object itself is stored. Null data drops the object
// and leaves an empty entry, which GetConfigData reports as absent.
HRESULT SetConfigData(const QString& section, IBaseData* data, int) {
  ComPtr<IBaseData>& held = Sections()[section.toLower()];
  if (held && data)
    (void)data->CopyTo(held.get());
  else
    held = data;
  return S_OK;
}

}  // namespace BaseConfig

namespace Util::Config {

BOOL InitModuleConfig(const QString& section, const QString& path, int reserved) {
  ComPtr<IBaseData> data;
  const QString packed = PackedName(path);
  if (StorageBase::File::IsFileExist(WithViewOrRoot(packed))) {
    data = ReadPackedConfig(packed);  // a damaged packed file is not replaced by the text form
  } else if (StorageBase::File::IsFileExist(WithViewOrRoot(path))) {
    (void)BaseDataUtil::TextToBaseData(path, data.Put());
  }
  if (!data) return 0;
  (void)BaseConfig::SetConfigData(section, data.get(), reserved);
  return 1;
}

// A missing section and a missing key both give an empty string.
QString LoadModuleString(const QString& section, const QString& key) {
  ComPtr<IBaseData> data;
  if (BaseConfig::GetConfigData(section, data.Put()) != S_OK || !data) return {};
  BStr text;
  const BStr name(key);
  if (FAILED(data->GetStr(name.get() ? name.get() : u"", text.Put()))) return {};
  return text.ToQString();
}

}  // namespace Util::Config

namespace DOR {

QString LoadStringW(const QString& key) { return Util::Config::LoadModuleString(u"platform"_s, key); }

namespace Config {

// Without a "platform" section `value` is left untouched, so callers can preset a default and must
// look at the result.
BOOL GetWord(const QString& key, WORD& value) {
  ComPtr<IBaseData> data;
  if (BaseConfig::GetConfigData(u"platform"_s, data.Put()) != S_OK || !data) return 0;
  return SUCCEEDED(data->GetWord(BaseData::Wide(key), &value)) ? 1 : 0;
}

BOOL GetBool(const QString& key, BOOL& value) {
  ComPtr<IBaseData> data;
  if (BaseConfig::GetConfigData(u"platform"_s, data.Put()) != S_OK || !data) return 0;
  return SUCCEEDED(data->GetBool(BaseData::Wide(key), &value)) ? 1 : 0;
}

}  // namespace Config
}  // namespace DOR

namespace Util::FileHelper {

BOOL LoadTextFormFile(const QString& path, QString& text) {
  QByteArray bytes;
  // Two bytes or fewer count as no text.
  if (!ReadWholeFile(WithViewOrRoot(path), bytes) || bytes.size() <= 2) return 0;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE")) {
    // Little-endian pairs after the two-byte mark; an odd last byte is dropped. FF FE 41 00 gives
    // one unit, 0x0041, which is "A".
    const qsizetype units = (bytes.size() - 2) / 2;
    text.resize(units);
    for (qsizetype i = 0; i < units; ++i) {
      const auto lo = BYTE(bytes[2 + 2 * i]);
      const auto hi = BYTE(bytes[3 + 2 * i]);
      text[i] = QChar(char16_t(lo | (hi << 8)));
    }
  } else if (StrUtil::IsUtf8(bytes.constData(), int(bytes.size()))) {
    text = QString::fromUtf8(bytes);
  } else {
    // Reached only when no byte order mark is present and the UTF-8 check fails, because code page
    // text has no mark of its own.
    text = port::FromCp936(bytes);
  }
  return 1;
}

}  // namespace Util::FileHelper

namespace BaseDataUtil {

// `*data` is written only on success; a parse failure returns the loader's own code.
HRESULT TextStrToBaseData(const QString& text, IBaseData** data) {
  if (!data) return E_INVALIDARG;
  ComPtr<IBaseData> object;
  if (!BaseData::CreateData(object.Put()) || !object) return E_OUTOFMEMORY;
  const HRESULT hr = object->LoadText(BaseData::Wide(text));
  if (FAILED(hr)) return hr;
  *data = object.Detach();
  return hr;
}

HRESULT TextToBaseData(const QString& path, IBaseData** data) {
  if (!data) return E_INVALIDARG;
  QString text;
  // A file holding just a UTF-8 mark loads as empty text, so the length is tested again after
  // decoding.
  if (!Util::FileHelper::LoadTextFormFile(path, text) || text.size() <= 1) return E_FAIL;
  return TextStrToBaseData(text, data);
}

}  // namespace BaseDataUtil
