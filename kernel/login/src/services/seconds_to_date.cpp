#include "services/seconds_to_date.h"

namespace TimeUtil {

namespace {

// Automation dates count days from 1899-12-30; they cover the years 100 to 9999.
constexpr INT64 kUnixEpochDay = 25569;
constexpr INT64 kFirstDay = -657434;  // 0100-01-01
constexpr INT64 kLastDay = 2958465;   // 9999-12-31

// Days since 1970-01-01 to the proleptic Gregorian calendar date.
void CivilFromDays(INT64 days, int& year, int& month, int& day) {
  days += 719468;
  const INT64 era = (days >= 0 ? days : days - 146096) / 146097;
  const INT64 dayOfEra = days - era * 146097;
  const INT64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const INT64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const INT64 shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::tm* SecondsToDate(std::tm* out, INT64 seconds) {
  *out = std::tm{};
  // The automation date is a 32-bit day number, as the conversion takes it.
  const INT64 variantDay = std::int32_t(std::uint32_t(kUnixEpochDay + seconds / 86400));
  if (variantDay < kFirstDay || variantDay > kLastDay) {
    out->tm_mday = -1;
    out->tm_mon = -2;
    out->tm_year = -1;
    return out;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(variantDay - kUnixEpochDay, year, month, day);
  out->tm_mday = day;
  out->tm_mon = month - 1;
  out->tm_year = year;
  return out;
}

}  // namespace TimeUtil
