/*
 * Writes the fields of a data object to the log as text. Both loggers frame their output with a
 * title and braces and hand each key to one line writer, which chooses the reader by the field's
 * stored type. A failed read shows up as an empty value and is not reported to the caller.
 */
#include "list/group_values.h"

#include "group/group_data.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace groupvalues {

namespace {

QString ValueText(IBaseData* data, const QString& name) {
  const LPCWSTR key = BaseData::Wide(name);
  BYTE type = BVT_NONE;
  // No object, or a key whose type cannot be read, gives an empty text, so the line still shows
  // the key with nothing after "=".
  if (!data || FAILED(data->GetType(key, &type))) return {};
  switch (type) {
    case BVT_BYTE:
      return QString::number(groups::ReadByte(data, key));
    case BVT_WORD:
      return QString::number(groups::ReadWord(data, key));
    case BVT_DWORD:
      return QString::number(groups::ReadDword(data, key));
    case BVT_INT: {
      INT value = 0;
      (void)data->GetInt(key, &value);
      return QString::number(value);
    }
    case BVT_STR:
      return groups::ReadStr(data, key);
    default:
      // A type without a reader above prints its type number, so the field stays visible in the
      // log.
      return u"(type %1)"_s.arg(type);
  }
}

void Line(const char16_t* tag, const QString& key, IBaseData* data) {
  groups::Log(2, tag, key + u'=' + ValueText(data, key) + u" \r\n"_s);
}

}  // namespace

void LogFields(const char16_t* tag, const QString& title, IBaseData* data) {
  groups::Log(2, tag, title);
  groups::Log(2, tag, u"{"_s);
  INT count = 0;
  if (data && SUCCEEDED(data->GetCount(&count))) {
    for (INT i = 0; i < count; ++i) {
      BStr name;
      if (SUCCEEDED(data->GetName(i, name.Put()))) Line(tag, name.ToQString(), data);
    }
  }
  groups::Log(2, tag, u"}"_s);
}

void LogKeys(const char16_t* tag, const QString& title, IBaseData* data, const std::vector<const char16_t*>& keys) {
  groups::Log(2, tag, title);
  groups::Log(2, tag, u"{"_s);
  for (const char16_t* key : keys) Line(tag, QString::fromUtf16(key), data);
  groups::Log(2, tag, u"}"_s);
}

}  // namespace groupvalues
