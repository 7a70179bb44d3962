// The display and checking rules of the profile dialogs that need no window: how profile
// values read as text, how wide the name label is, and which names the user may save.
#pragma once

#include <functional>

#include <QDate>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::info {

// The name label's width: 13 pixels when empty, 13 per character up to 5, else 78.
ZV_TEST_API int NameLabelWidth(const QString& name);
// 1 "男", 2 "女", anything else "未知".
ZV_TEST_API QString GenderText(DWORD gender);
// 1 "A型", 2 "B型", 3 "O型", 4 "AB型", otherwise empty.
QString BloodText(DWORD blood);
// For each set bit below `count`, in bit order, the text of `keyPrefix` + the bit number,
// each followed by one blank.
ZV_TEST_API QString BitTexts(DWORD bits, int count, const QString& keyPrefix,
                             const std::function<QString(const QString&)>& text);
// The key with a signed number put in, as the resource keys are numbered ("_%d").
ZV_TEST_API QString NumberedKey(const QString& prefix, int number);
// "%d年" of the years since the year trading began; empty for 0.
ZV_TEST_API QString StockYearsText(DWORD firstYear);
// The calendar date (local time) of seconds since 1970; earlier dates are negative.
ZV_TEST_API QDate DateFromSeconds(INT64 seconds);

enum class NameCheck { Ok, TooShort, BadCharacters };
// At least two characters; ASCII only as letters; no full-width forms (U+FF00 to U+FF5E).
ZV_TEST_API NameCheck CheckName(const QString& name);

}  // namespace homedeck::info
