// The checks of the find window's input and the criteria it builds from them.
#pragma once

#include <optional>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace sundrix::dialogs {

// The calendar year `years` before `year`, never below 1910.
ZV_TEST_API int YearsAgo(int year, int years);

// The local calendar year of the server-adjusted time.
int CurrentYear();

// The first and last year of starting in the stock market for an entry of the years list
// (0 "any" has none).
struct StockYears {
  WORD first = 0;
  WORD last = 0;
  bool operator==(const StockYears&) const = default;
};
ZV_TEST_API std::optional<StockYears> StockYearsOf(int index, int year);

// The criteria of a find by name: sex 0 any, 1 male, 2 female; `yearsIndex` an entry of the
// years list.
ZV_TEST_API ComPtr<IBaseData> NameCriteria(const QString& name, int sex, int yearsIndex, int year);

// The criteria of a find by city: `area` 0 any; sex 0 any, 1 male, 2 female; `ageIndex` an
// entry of the age list (0 any, 1 to 5 the ranges up to 19, 20-27, 28-35, 36-45, from 45).
ZV_TEST_API ComPtr<IBaseData> CityCriteria(DWORD area, int sex, int ageIndex);

enum class InputCheck { Empty, NotCorrect, Ok };

// A typed account, trimmed and in lower case: an e-mail address or decimal digits.
struct AccountInput {
  InputCheck check = InputCheck::Empty;
  QString account;
};
ZV_TEST_API AccountInput CheckAccount(const QString& typed);

// A typed group number: decimal digits only, a group id from 1 to 4294967295.
struct GroupNumberInput {
  InputCheck check = InputCheck::Empty;
  DWORD group = 0;
};
ZV_TEST_API GroupNumberInput CheckGroupNumber(const QString& typed);

}  // namespace sundrix::dialogs
