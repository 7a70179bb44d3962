// The texts the hover cards show, built from a contact's or group's record.
#pragma once

#include <functional>
#include <utility>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::cards {

// Looks a display text up by key.
using TextOfKey = std::function<QString(const QString&)>;

// The name (the Uin in digits when empty) followed by "(remark)" when there is a remark.
ZV_TEST_API QString ContactNameText(const QString& name, DWORD uin, const QString& remark);
// "股龄：" for an unknown start year (0), else "股龄：N年" with N the years since it.
ZV_TEST_API QString StockAgeText(DWORD startYear, const std::function<int(int)>& yearsSince);
// "投资经历：" followed by the texts of the set flags 0 to 10, each with a space after it.
ZV_TEST_API QString ExperienceText(DWORD flags, const TextOfKey& text);
// The experience text on two lines: the first 13 characters and the rest.
ZV_TEST_API std::pair<QString, QString> SplitExperience(const QString& text);
// The community and miniblog link texts: the own pages, or the pages of him (gender 1) or
// her (gender 2); both empty for any other gender.
ZV_TEST_API std::pair<QString, QString> LinkTexts(bool self, BYTE gender, const TextOfKey& text);
// The group name directly followed by "(number)".
ZV_TEST_API QString GroupNameText(const QString& name, DWORD group);

}  // namespace homedeck::cards
