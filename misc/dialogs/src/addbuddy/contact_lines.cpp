/*
 * Computes ages from calendar years and cuts long signs by character count or by measured width.
 */
#include "addbuddy/contact_lines.h"

#include <algorithm>

#include <QDate>

#include "port/wformat.h"
#include "shared/base_data.h"
#include "storage/config.h"

namespace sundrix::dialogs {

int AgeInYear(INT64 birthSeconds, int currentYear) {
  constexpr INT64 kSecondsPerDay = 86400;
  // Only years are compared: 864000000 seconds are 10000 days, which gives 1997, so in 2024 the
  // age is 27 whatever the month.
  return YearsSince(QDate(1970, 1, 1).addDays(birthSeconds / kSecondsPerDay).year(), currentYear);
}

int YearsSince(int year, int currentYear) {
  constexpr int kEarliestYear = 1910;
  return std::max(0, currentYear - std::max(year, kEarliestYear));
}

QString WrapSign(const QString& sign) {
  constexpr qsizetype kLine = 20;
  if (sign.size() <= kLine) return sign;
  QString rest = sign.mid(kLine);
  // A sign of 45 characters becomes 20, a line break, then 20 and "..."; one of 40 gets no dots.
  if (rest.size() > kLine) rest = rest.left(kLine) + QStringLiteral("...");
  return sign.left(kLine) + QStringLiteral("\r\n") + rest;
}

QString FitSign(const QString& sign, const std::function<int(const QString&)>& width, int available) {
  constexpr qsizetype kShortest = 10;
  if (width(sign) <= available) return sign;
  QString shown = sign;
  while (shown.size() > kShortest && width(shown) > available) shown.chop(1);
  // With 10 units per character and 200 available, 30 characters shrink to 20, then to 19 plus
  // "...".
  shown.chop(1);
  return shown + QStringLiteral("...");
}

QString FormatKeyed(const QString& key, const QString& value) {
  return port::FormatWideV(BaseData::Wide(DOR::LoadStringW(key)), BaseData::Wide(value));
}

}  // namespace sundrix::dialogs
