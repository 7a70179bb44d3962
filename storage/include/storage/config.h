// The process-wide module configuration: sections (names case-insensitive) of data objects,
// filled from module configuration files in packed (".dat") or text form, and the texts and
// values that every module looks up in it by key.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;

namespace BaseConfig {
// S_OK with the live section object (one reference), S_FALSE and null when missing.
ZV_API HRESULT GetConfigData(const QString& section, IBaseData** data);
// Merges into an existing section (same keys replaced, others kept) or stores the object.
ZV_API HRESULT SetConfigData(const QString& section, IBaseData* data, int reserved);
}  // namespace BaseConfig

namespace Util::Config {
// Reads the ".dat" form of the file when it exists, else the file's text form, into the
// section. 1 when a data object was read and stored.
ZV_API BOOL InitModuleConfig(const QString& section, const QString& path, int reserved);
// The text under the key; empty when the section or key is missing or not a text.
ZV_TEST_API QString LoadModuleString(const QString& section, const QString& key);
}  // namespace Util::Config

namespace DOR {
// The text under the key in the section "platform".
ZV_API QString LoadStringW(const QString& key);
namespace Config {
// 1 when the section "platform" holds a value of that kind under the key.
ZV_API BOOL GetWord(const QString& key, WORD& value);
ZV_TEST_API BOOL GetBool(const QString& key, BOOL& value);
}  // namespace Config
}  // namespace DOR

namespace Util::FileHelper {
// A text file by its byte-order mark (UTF-8, UTF-16LE), as UTF-8 when it is valid UTF-8,
// else as code page 936. Plain paths are read under "OSRoot:". 0 for 2 bytes or fewer.
ZV_TEST_API BOOL LoadTextFormFile(const QString& path, QString& text);
}  // namespace Util::FileHelper

namespace BaseDataUtil {
// A new data object parsed from the text form in a file or in memory.
HRESULT TextToBaseData(const QString& path, IBaseData** data);
ZV_API HRESULT TextStrToBaseData(const QString& text, IBaseData** data);
}  // namespace BaseDataUtil
