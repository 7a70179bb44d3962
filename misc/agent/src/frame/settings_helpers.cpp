/*
 * Turns years, birth dates and times into the values that the settings pages use.
 */
#include "frame/settings_helpers.h"

#include <QDateTime>

namespace sundrix {

QString ZodiacText(int year) {
  static const char16_t* const kAnimals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                             u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
  // The list starts with the animal of 1900. For 2024, 124 % 12 is 4, which gives 龙. A negative
  // remainder would index before the array.
  const int remainder = (year - 1900) % 12;
  if (remainder < 0) return {};
  return QString::fromUtf16(kAnimals[remainder]);
}

QString StarSignText(int month, int day) {
  static const char16_t* const kSigns[] = {u"魔蝎座", u"水瓶座", u"水瓶座", u"双鱼座", u"双鱼座", u"白羊座",
                                           u"白羊座", u"金牛座", u"金牛座", u"双子座", u"双子座", u"巨蟹座",
                                           u"巨蟹座", u"狮子座", u"狮子座", u"处女座", u"处女座", u"天秤座",
                                           u"天秤座", u"天蝎座", u"天蝎座", u"射手座", u"射手座", u"魔蝎座"};
  if (month < 1 || month > 12 || day < 0 || day > 41) return {};
  // Each month has two entries. March 21 gives 2 * 2 + 1 = 5, 白羊座, while March 20 gives 4, 双鱼座.
  // Day 42 would reach the next month's entries, hence the limit of 41.
  return QString::fromUtf16(kSigns[(month - 1) * 2 + day / 21]);
}

int YearOfTime(INT64 seconds) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
  return time.isValid() ? time.date().year() : 0;
}

}  // namespace sundrix
