#include "frame/settings_helpers.h"

#include <QDateTime>

namespace sundrix {

QString ZodiacText(int year) {
  static const char16_t* const kAnimals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                             u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
  const int remainder = (year - 1900) % 12;
  if (remainder < 0) return {};
  return QString::fromUtf16(kAnimals[remainder]);
}

int YearOfTime(INT64 seconds) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
  return time.isValid() ? time.date().year() : 0;
}

}  // namespace sundrix
