/*
 * Holds the table of contact fields and codes their values between data objects and byte buffers.
 * TheSchema turns kRows into look-up maps once, and the ContactFieldSchema methods,
 * EncodeContactField and DecodeContactField answer from them. Numbers travel big-endian and texts
 * as UTF-8 with a closing zero. ContactFieldsToWire and ContactFieldsFromWire reshape a whole
 * record between the split local fields, such as wBirthYear, and the table's qwBirth and dwGender,
 * so the first belongs before encoding and the second after decoding.
 */
#include "kernel/contacts/contact_field_schema.h"

#include <algorithm>
#include <map>
#include <set>

#include <QDate>

#include "interfaces/contact_info.h"
#include "presence/presence_util.h"
#include "shared/buffer.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

// `type` is a ContactFieldType code. `listed` makes GetAllFieldIds return the id, and
// `uploadForbidden` makes EncodeContactField refuse the field when its caller asks for the upload
// check.
struct FieldRow {
  WORD id;
  const char16_t* name;
  BYTE type;
  bool listed;
  bool uploadForbidden;
};

// The order in which the table is built.
constexpr FieldRow kRows[] = {
    {0x010A, u"dwCity", 2, true, false},
    {0x0103, u"dwFace", 2, true, true},
    {0x0108, u"dwFlags", 2, true, true},
    {0x0104, u"dwGender", 2, true, false},
    {0x0107, u"dwLevel", 2, true, true},
    {0x010B, u"dwVersion", 2, true, true},
    {0x0105, u"qwBirth", 3, true, false},
    {0x0102, u"strName", 5, true, false},
    {0x010D, u"dwCareer", 2, true, false},
    {0x0306, u"strAddress", 5, true, false},
    {0x0302, u"strEmail", 5, true, false},
    {0x0305, u"strFax", 5, true, false},
    {0x0303, u"strMobile", 5, true, false},
    {0x0308, u"strMSN", 5, true, false},
    {0x0304, u"strPhone", 5, true, false},
    {0x0307, u"strQQ", 5, true, false},
    {0x0309, u"strSkype", 5, true, false},
    {0x0203, u"dwInvestAttention", 2, true, false},
    {0x0202, u"dwInvestLevel", 2, true, false},
    {0x0206, u"dwStockYears", 2, true, false},
    {0x0205, u"dwWorkImpression", 2, true, false},
    {0x0204, u"dwWorkStatus", 2, true, false},
    {0x0208, u"dwInvestExperience", 2, true, false},
    {0x020C, u"dwSelStkMode", 2, true, false},
    {0x020D, u"dwOperateStyle", 2, true, false},
    {0x0605, u"dwStkIndex", 2, false, true},
};

// Look-ups run both ways, so ids and names must each be unique in kRows. A repeated one is
// asserted, and the later row then replaces the earlier in the map concerned.
struct Schema {
  std::map<WORD, BYTE> types;
  std::map<WORD, QString> names;
  std::map<QString, WORD> ids;
  std::set<WORD> listed;
  std::set<WORD> uploadForbidden;

  Schema() {
    for (const FieldRow& row : kRows) {
      const QString name = QString::fromUtf16(row.name);
      if (names.count(row.id)) presence::Assert(u"dumplicate id"_s);
      names[row.id] = name;
      if (types.count(row.id)) presence::Assert(u"dumplicate id"_s);
      types[row.id] = row.type;
      if (ids.count(name)) presence::Assert(u"dumplicate name"_s);
      ids[name] = row.id;
      // The set sorts by id, so GetAllFieldIds returns ascending ids and not the order of the
      // table.
      if (row.listed) listed.insert(row.id);
      if (row.uploadForbidden) uploadForbidden.insert(row.id);
    }
  }
};

// Built at the first call and not at program start, so other static objects may use the schema
// while they are being constructed.
const Schema& TheSchema() {
  static const Schema schema;
  return schema;
}

// The data-object type a field type code is held as; 0 for codes that are no type.
BYTE HeldType(BYTE code) {
  switch (code) {
    case ContactFieldType::kByte:
      return BVT_BYTE;
    case ContactFieldType::kWord:
      return BVT_WORD;
    case ContactFieldType::kDword:
      return BVT_DWORD;
    case ContactFieldType::kInt64:
      return BVT_INT64;
    case ContactFieldType::kText:
      return BVT_STR;
    case ContactFieldType::kBytes:
      return BVT_MEM;
    default:
      return 0;
  }
}

// Writes the highest byte first: 0x010A with a width of 2 uses the shifts 8 and 0 and gives the
// bytes 01 0A.
void AppendBigEndian(QByteArray& out, UINT64 value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// The reverse of AppendBigEndian: 01 0A gives 0x01 and then 0x010A. It reads `width` bytes
// unchecked, so the caller must have compared the size before.
UINT64 ReadBigEndian(const BYTE* bytes, int width) {
  UINT64 value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

// 0 stands for an unknown name, which works because no row of the table has the id 0.
WORD ContactFieldSchema::GetFieldId(const QString& name) {
  const auto it = TheSchema().ids.find(name);
  return it == TheSchema().ids.end() ? 0 : it->second;
}

// `name` may be null when the caller just wants to know whether the id exists.
bool ContactFieldSchema::GetFieldName(WORD id, QString* name) {
  const auto it = TheSchema().names.find(id);
  if (it == TheSchema().names.end()) return false;
  if (name) *name = it->second;
  return true;
}

BYTE ContactFieldSchema::GetFieldType(WORD id) {
  const auto it = TheSchema().types.find(id);
  return it == TheSchema().types.end() ? ContactFieldType::kNone : it->second;
}

// An unknown name counts as not forbidden, since its id 0 is not in the set; EncodeContactField
// refuses such a name by the id itself.
bool ContactFieldSchema::IsUploadForbidden(const QString& name) {
  return TheSchema().uploadForbidden.count(GetFieldId(name)) != 0;
}

bool ContactFieldSchema::GetAllFieldIds(IBaseArray** ids) {
  if (!ids) return false;
  ComPtr<IBaseArray> array = presence::NewArray();
  if (!array) return false;
  for (WORD id : TheSchema().listed) (void)array->AddWord(id);
  *ids = array.Detach();
  return true;
}

// Codes the field `name` of `data` into `buffer`. An existing buffer is refilled, while a null one
// is replaced by a new buffer that the caller must release. `id` and `type` are written before the
// later checks, so they may have changed even when the result is false.
bool EncodeContactField(IBaseData* data, const QString& name, WORD* id, BYTE* type, IBuffer** buffer,
                        bool checkUpload) {
  if (!data || !id || !type || !buffer) return false;
  if (checkUpload && ContactFieldSchema::IsUploadForbidden(name)) {
    presence::Assert(u"这个字段不许上传！"_s);
    return false;
  }
  *id = ContactFieldSchema::GetFieldId(name);
  if (*id == 0) return false;
  *type = ContactFieldSchema::GetFieldType(*id);
  const BYTE held = HeldType(*type);
  if (held == 0) {
    presence::Assert(u"UNHANDLED CASE!!!"_s);
    return false;
  }
  const LPCWSTR key = BaseData::Wide(name);
  // A field that is missing or held as another type fails here; otherwise a default would be sent
  // as if it were a real value.
  if (!presence::HasType(data, key, held)) return false;

  QByteArray bytes;
  switch (*type) {
    case ContactFieldType::kByte:
      AppendBigEndian(bytes, presence::ReadByte(data, key), 1);
      break;
    case ContactFieldType::kWord:
      AppendBigEndian(bytes, presence::ReadWord(data, key), 2);
      break;
    case ContactFieldType::kDword:
      AppendBigEndian(bytes, presence::ReadDword(data, key), 4);
      break;
    case ContactFieldType::kInt64: {
      INT64 value = 0;
      (void)data->GetInt64(key, &value);
      AppendBigEndian(bytes, UINT64(value), 8);
      break;
    }
    case ContactFieldType::kText:
      bytes = StrUtil::WideToUtf8(presence::ReadStr(data, key));
      // The closing zero is part of the value and of its size: "Ab" becomes 41 62 00, three bytes.
      bytes.append('\0');
      break;
    case ContactFieldType::kBytes: {
      CBuffer held;
      if (!BaseData::GetMem(data, key, held)) return false;
      bytes = held.ToByteArray();
      break;
    }
  }
  if (!*buffer) {
    CBuffer fresh;
    IBuffer* made = fresh.GetBuffer();
    if (!made) return false;
    // `fresh` ends with this block, so the pointer given to the caller needs a reference of its
    // own.
    made->AddRef();
    *buffer = made;
  }
  return SUCCEEDED((*buffer)->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())));
}

// The id just supplies the name; how the bytes are read follows the type passed in, which is not
// compared with the type in the table.
bool DecodeContactField(IBaseData* data, WORD id, BYTE type, IBuffer* buffer) {
  QString name;
  if (!data || !ContactFieldSchema::GetFieldName(id, &name) || name.isEmpty()) return false;
  CBuffer held;
  held = buffer;
  const BYTE* bytes = held.GetData();
  const DWORD size = held.GetSize();
  const LPCWSTR key = BaseData::Wide(name);

  int width = 0;
  switch (type) {
    case ContactFieldType::kByte:
      width = 1;
      break;
    case ContactFieldType::kWord:
      width = 2;
      break;
    case ContactFieldType::kDword:
      width = 4;
      break;
    case ContactFieldType::kInt64:
      width = 8;
      break;
    case ContactFieldType::kText: {
      const QString text = StrUtil::Utf8ToWide(reinterpret_cast<const char*>(bytes), qsizetype(size));
      // Cuts at the first zero, which takes off the one EncodeContactField appends. Text that came
      // without a zero is kept whole.
      const qsizetype zero = text.indexOf(QChar(u'\0'));
      return SUCCEEDED(data->SetStr(key, BaseData::Wide(zero < 0 ? text : text.left(zero))));
    }
    case ContactFieldType::kBytes:
      return SUCCEEDED(data->SetMem(key, held.GetBuffer()));
    default:
      presence::Assert(u"UNHANDLED CASE!!!"_s);
      return false;
  }
  // A value that is too long is asserted but still read from its first bytes, so 6 bytes for a
  // dword use the first 4. One that is too short fails.
  if (size != DWORD(width)) presence::Assert(u"size error"_s);
  if (size < DWORD(width)) return false;
  const UINT64 value = ReadBigEndian(bytes, width);
  switch (type) {
    case ContactFieldType::kByte:
      return SUCCEEDED(data->SetByte(key, BYTE(value)));
    case ContactFieldType::kWord:
      return SUCCEEDED(data->SetWord(key, WORD(value)));
    case ContactFieldType::kDword:
      return SUCCEEDED(data->SetDword(key, DWORD(value)));
    // Stands for kInt64 alone, because the first switch has already returned for the types without
    // a width.
    default:
      return SUCCEEDED(data->SetInt64(key, INT64(value)));
  }
}

// Old qwBirth and dwGender values are removed first, so what remains comes from the split fields
// alone. The birth date needs year, month and day together; if one is missing, the others stay in
// the record and no qwBirth is written.
bool ContactFieldsToWire(IBaseData* data) {
  if (!data) return false;
  (void)data->Remove(u"qwBirth", BVT_INT64);
  (void)data->Remove(u"dwGender", BVT_DWORD);
  if (presence::HasType(data, u"wBirthYear", BVT_WORD) && presence::HasType(data, u"cBirthMonth", BVT_BYTE) &&
      presence::HasType(data, u"cBirthDay", BVT_BYTE)) {
    const int year = presence::ReadWord(data, u"wBirthYear");
    const int month = presence::ReadByte(data, u"cBirthMonth");
    const int day = presence::ReadByte(data, u"cBirthDay");
    (void)data->Remove(u"wBirthYear", BVT_WORD);
    (void)data->Remove(u"cBirthMonth", BVT_BYTE);
    (void)data->Remove(u"cBirthDay", BVT_BYTE);
    data->SetInt64(u"qwBirth", BirthDateToSeconds(year, month, day));
  }
  if (presence::HasType(data, u"cGender", BVT_BYTE)) {
    const BYTE gender = presence::ReadByte(data, u"cGender");
    (void)data->Remove(u"cGender", BVT_BYTE);
    // Any value other than 2 becomes 1, so a gender of 0 is sent as 1. ContactFieldsFromWire uses
    // the same rule.
    data->SetDword(u"dwGender", gender == 2 ? 2 : 1);
  }
  return true;
}

bool ContactFieldsFromWire(IBaseData* data) {
  if (!data) return false;
  if (presence::HasType(data, u"qwBirth", BVT_INT64)) {
    INT64 seconds = 0;
    (void)data->GetInt64(u"qwBirth", &seconds);
    (void)data->Remove(u"qwBirth", BVT_INT64);
    // Whole days toward zero, as the stored value is always a day's start.
    const QDate date = QDate(1970, 1, 1).addDays(seconds / 86400);
    // 86400 seconds are one day after 1 January 1970 and give year 1970, month 1, day 2.
    data->SetWord(u"wBirthYear", WORD(date.year()));
    data->SetByte(u"cBirthMonth", BYTE(date.month()));
    data->SetByte(u"cBirthDay", BYTE(date.day()));
  }
  if (presence::HasType(data, u"dwGender", BVT_DWORD)) {
    const DWORD gender = presence::ReadDword(data, u"dwGender");
    (void)data->Remove(u"dwGender", BVT_DWORD);
    data->SetByte(u"cGender", gender == 2 ? 2 : 1);
  }
  if (presence::HasType(data, u"dwFace", BVT_DWORD)) {
    const DWORD face = presence::ReadDword(data, u"dwFace");
    (void)data->Remove(u"dwFace", BVT_DWORD);
    // The number moves to another name for local use. ContactFieldsToWire has no opposite step,
    // and the table forbids uploading dwFace.
    data->SetDword(u"@dwFaceId", face);
  }
  return true;
}

// Counts seconds from 1 January 1970 to the start of the day, negative for earlier dates: 2
// January 1970 gives 86400, 31 December 1969 gives -86400. The assertions just report; a month out
// of range is then clamped to 1 or 12.
INT64 BirthDateToSeconds(int year, int month, int day) {
  if (day < 1 || day > 31) presence::Assert(u"birth.tm_mday<1 || birth.tm_mday>31"_s);
  if (month < 1 || month > 12) presence::Assert(u"birth.tm_mon<1 || birth.tm_mon>12"_s);
  // Days past the end of a month run on into the next one (30 February is 2 March).
  const QDate first(year, std::clamp(month, 1, 12), 1);
  // Reached for a year QDate does not know, such as 0. As real results are multiples of 86400, -1
  // cannot be mistaken for a date.
  if (!first.isValid()) return -1;
  const QDate date = first.addDays(day - 1);
  return INT64(QDate(1970, 1, 1).daysTo(date)) * 86400;
}

HRESULT GetStoredContactInfo(const ServiceSource& services, DWORD uin, IBaseData** record) {
  // Nothing is asked for when there is neither a uin nor a place for the record. Other
  // combinations go on to the manager, including a null `record` with a real uin.
  if (uin == 0 && !record) return S_FALSE;
  const ComPtr<IContactInfoCore> core = FindService<IContactInfoCore>(services);
  ComPtr<IContactInfoMgr> manager;
  if (!core || FAILED(core.As(manager)) || !manager) return E_FAIL;
  return manager->GetOrCreateInfo(uin, record);
}
