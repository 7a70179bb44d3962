/*
 * Turns what a user typed or picked for a search into checked values and criteria records. The
 * criteria builders mark the record with cSearchType, 1 for a name and 2 for a city, and leave a
 * field out when its choice is "any". The checks return a state together with a value, and the
 * value is filled in only for Ok.
 */
#include "find/find_input.h"

#include <algorithm>

#include <QDateTime>

#include "common/time_util.h"
#include "frame/module_services.h"
#include "kernel/web/misc_util_kernel.h"
#include "shared/base_data.h"

namespace sundrix::dialogs {

namespace {
constexpr int kFirstYear = 1910;
constexpr WORD kOldestStart = 1991;

// Takes only ASCII 0 to 9, where QChar::isDigit would also accept the digits of other scripts. An
// empty text passes.
bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

int YearsAgo(int year, int years) { return std::max(year - years, kFirstYear); }

int CurrentYear() { return QDateTime::fromSecsSinceEpoch(TimeUtil::GetServerTime()).date().year(); }

// For the year 2024 the entries give 2023 to 2024, 2019 to 2022, 2014 to 2018 and 1991 to 2014.
std::optional<StockYears> StockYearsOf(int index, int year) {
  const auto ago = [year](int years) { return WORD(YearsAgo(year, years)); };
  switch (index) {
    case 1:
      return StockYears{ago(1), ago(0)};
    case 2:
      return StockYears{ago(5), ago(2)};
    case 3:
      return StockYears{ago(10), ago(6)};
    case 4:
      return StockYears{kOldestStart, ago(10)};
    default:
      return std::nullopt;
  }
}

ComPtr<IBaseData> NameCriteria(const QString& name, int sex, int yearsIndex, int year) {
  const ComPtr<IBaseData> criteria = NewData();
  if (!criteria) return {};
  (void)criteria->SetByte(u"cSearchType", 1);
  (void)criteria->SetStr(u"name", BaseData::Wide(name));
  if (sex != 0) (void)criteria->SetByte(u"sex", BYTE(sex));
  if (const auto years = StockYearsOf(yearsIndex, year)) {
    (void)criteria->SetWord(u"years_min", years->first);
    (void)criteria->SetWord(u"years_max", years->last);
  }
  return criteria;
}

ComPtr<IBaseData> CityCriteria(DWORD area, int sex, int ageIndex) {
  struct Ages {
    WORD youngest;
    WORD oldest;
  };
  // Entry n of the list reads row n - 1, so ageIndex 2 gives 20 to 27. 65535 is the largest WORD
  // and leaves the last range open at the top.
  static constexpr Ages kAges[] = {{0, 19}, {20, 27}, {28, 35}, {36, 45}, {45, 65535}};
  const ComPtr<IBaseData> criteria = NewData();
  if (!criteria) return {};
  (void)criteria->SetByte(u"cSearchType", 2);
  if (area != 0) (void)criteria->SetDword(u"city", area);
  if (sex != 0) (void)criteria->SetByte(u"sex", BYTE(sex));
  if (ageIndex >= 1 && ageIndex <= int(std::size(kAges))) {
    (void)criteria->SetWord(u"age_min", kAges[ageIndex - 1].youngest);
    (void)criteria->SetWord(u"age_max", kAges[ageIndex - 1].oldest);
  }
  return criteria;
}

AccountInput CheckAccount(const QString& typed) {
  const QString account = typed.trimmed().toLower();
  // AllDigits is true for an empty text, so this case has to be taken out before the test below.
  if (account.isEmpty()) return {};
  if (!MiscUtilKernel::IsEmailAddress(account) && !AllDigits(account)) return {InputCheck::NotCorrect, {}};
  return {InputCheck::Ok, account};
}

// The text is not trimmed, so a space beside the digits gives NotCorrect.
GroupNumberInput CheckGroupNumber(const QString& typed) {
  if (typed.isEmpty()) return {};
  bool fits = false;
  // When the text has other characters or exceeds 64 bits, fits is false. 4294967296 does parse,
  // and the range test below turns it away.
  const qulonglong number = AllDigits(typed) ? typed.toULongLong(&fits) : 0;
  // Digits beyond 32 bits name no group; cutting them would find another one.
  if (!fits || number == 0 || number > 0xFFFFFFFFull) return {InputCheck::NotCorrect, 0};
  return {InputCheck::Ok, DWORD(number)};
}

}  // namespace sundrix::dialogs
