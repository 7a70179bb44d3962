#include "addbuddy/contact_lines.h"

#include <algorithm>

#include <QDate>

namespace sundrix::dialogs {

int AgeInYear(INT64 birthSeconds, int currentYear) {
  constexpr int kEarliestBirthYear = 1910;
  constexpr INT64 kSecondsPerDay = 86400;
  const int birthYear = QDate(1970, 1, 1).addDays(birthSeconds / kSecondsPerDay).year();
  return std::max(0, currentYear - std::max(birthYear, kEarliestBirthYear));
}

QString FitSign(const QString& sign, const std::function<int(const QString&)>& width, int available) {
  constexpr qsizetype kShortest = 10;
  if (width(sign) <= available) return sign;
  QString shown = sign;
  while (shown.size() > kShortest && width(shown) > available) shown.chop(1);
  shown.chop(1);
  return shown + QStringLiteral("...");
}

}  // namespace sundrix::dialogs
