/*
 * Turns a stored account into the typed fields of a profile answer. ProfileFields walks the asked
 * ids and lets fieldOf pick value and encoding for each; an id that is unknown or has no value
 * adds nothing. An empty name and a face of 0 are still sent, while gender and city count 0 as
 * unset.
 */
#include "profile_fields.h"

#include <optional>

#include "testing/login/reply_writer.h"

namespace platform_service {

namespace {

constexpr WORD kNameField = 0x0102;
constexpr WORD kFaceField = 0x0103;
constexpr WORD kGenderField = 0x0104;
constexpr WORD kBirthField = 0x0105;
constexpr WORD kCityField = 0x010A;
constexpr BYTE kDwordType = 2;
constexpr BYTE kInt64Type = 3;
constexpr BYTE kTextType = 5;
constexpr qint64 kSecondsADay = 86400;

testing_login::RichField dwordField(WORD id, DWORD value) {
  QByteArray bytes;
  testing_login::PutDword(bytes, value);
  return {id, kDwordType, bytes};
}

testing_login::RichField birthField(const QDate& birthday) {
  // The cast keeps the bits of a negative count, so a date before 1970 survives the split into
  // halves: 1969-12-31 is -86400, sent as 0xFFFFFFFF and 0xFFFEAE80.
  const auto seconds = quint64(BirthSeconds(birthday));
  QByteArray bytes;
  testing_login::PutDword(bytes, DWORD(seconds >> 32));
  testing_login::PutDword(bytes, DWORD(seconds));
  return {kBirthField, kInt64Type, bytes};
}

std::optional<testing_login::RichField> fieldOf(const Account& account, WORD id) {
  switch (id) {
    case kNameField: {
      QByteArray text;
      testing_login::PutText(text, account.name);
      return testing_login::RichField{id, kTextType, text};
    }
    case kFaceField:
      return dwordField(id, account.face);
    case kGenderField:
      if (account.gender != 0) return dwordField(id, account.gender);
      break;
    case kBirthField:
      if (account.birthday.isValid()) return birthField(account.birthday);
      break;
    case kCityField:
      if (account.city != 0) return dwordField(id, account.city);
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

// Needs a valid date: daysTo gives 0 for an invalid one, which would read as 1970-01-01.
qint64 BirthSeconds(const QDate& birthday) { return QDate(1970, 1, 1).daysTo(birthday) * kSecondsADay; }

std::vector<testing_login::RichField> ProfileFields(const Account& account, const std::vector<WORD>& asked) {
  std::vector<testing_login::RichField> fields;
  for (const WORD id : asked)
    if (auto field = fieldOf(account, id)) fields.push_back(std::move(*field));
  return fields;
}

}  // namespace platform_service
