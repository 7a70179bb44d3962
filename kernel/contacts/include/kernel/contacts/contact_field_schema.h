// The contact information field schema: for every field of a user's information its key
// name, numeric id and type code, which fields make up a whole contact, which may never be
// uploaded, and the coding of one field between a data object and its wire bytes.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct IBaseArray;
struct IBuffer;

// Type codes of a field on the wire.
namespace ContactFieldType {
inline constexpr BYTE kByte = 0;
inline constexpr BYTE kWord = 1;
inline constexpr BYTE kDword = 2;
inline constexpr BYTE kInt64 = 3;
inline constexpr BYTE kText = 5;
inline constexpr BYTE kBytes = 6;
inline constexpr BYTE kNone = 255;
}  // namespace ContactFieldType

// The one table per process, filled before first use and read-only afterwards.
class ZV_TEST_API ContactFieldSchema {
 public:
  // 0 for a name outside the table.
  static WORD GetFieldId(const QString& name);
  static bool GetFieldName(WORD id, QString* name);
  // 255 for an id outside the table.
  static BYTE GetFieldType(WORD id);
  static bool IsUploadForbidden(const QString& name);
  // A new array of the word ids of a whole contact, ascending.
  static bool GetAllFieldIds(IBaseArray** ids);
};

// Codes the value held under `name`; `*buffer` is created when null. With `checkUpload` the
// fields that may not be uploaded are refused.
[[nodiscard]] ZV_TEST_API bool EncodeContactField(IBaseData* data, const QString& name, WORD* id, BYTE* type,
                                                  IBuffer** buffer, bool checkUpload);
// Stores a received field under its key name, by the type code that came with it.
[[nodiscard]] ZV_TEST_API bool DecodeContactField(IBaseData* data, WORD id, BYTE type, IBuffer* buffer);
// Birth date and gender of the user-interface form into their wire form, in place.
ZV_TEST_API bool ContactFieldsToWire(IBaseData* data);
// Birth date, gender and face of the wire form into the user-interface form, in place.
ZV_TEST_API bool ContactFieldsFromWire(IBaseData* data);
// Seconds from 1970-01-01 to the start of the day (negative before 1970).
ZV_TEST_API INT64 BirthDateToSeconds(int year, int month, int day);
// The stored information record of a Uin from the contact information service.
HRESULT GetStoredContactInfo(const ServiceSource& services, DWORD uin, IBaseData** record);
