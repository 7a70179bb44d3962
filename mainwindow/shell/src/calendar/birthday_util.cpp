/*
 * Works out age, star sign, zodiac animal and month length from plain numbers. The functions share
 * no state, and only the age depends on the clock, taken from the server and read in local time.
 */
#include "calendar/birthday_util.h"

#include <algorithm>

#include <QDateTime>

#include "common/time_util.h"

namespace homedeck {

namespace {

constexpr int kEarliestBirthYear = 1910;

// Two signs per month, split at the 21st.
constexpr const char16_t* kStarSigns[24] = {u"魔蝎座", u"水瓶座", u"水瓶座", u"双鱼座", u"双鱼座", u"白羊座",
                                            u"白羊座", u"金牛座", u"金牛座", u"双子座", u"双子座", u"巨蟹座",
                                            u"巨蟹座", u"狮子座", u"狮子座", u"处女座", u"处女座", u"天秤座",
                                            u"天秤座", u"天蝎座", u"天蝎座", u"射手座", u"射手座", u"魔蝎座"};

constexpr const char16_t* kAnimals[12] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                          u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};

}  // namespace

// Years alone are subtracted, whether or not this year's birthday has passed. In 2026, a birth
// year of 1900 is raised to 1910 and gives 116; a future year gives 0.
SHORT AgeFromBirthYear(int birthYear) {
  birthYear = std::max(birthYear, kEarliestBirthYear);
  const QDateTime now = QDateTime::fromSecsSinceEpoch(TimeUtil::GetServerTime()).toLocalTime();
  const int currentYear = now.isValid() ? now.date().year() : 0;
  return currentYear < birthYear ? SHORT{0} : static_cast<SHORT>(currentYear - birthYear);
}

// Month 0 wraps to a huge unsigned value, so one comparison rejects both ends. March 21 gives 2 *
// 2 + 1 = 5, 白羊座.
QString StarSignName(int month, int day) {
  const unsigned monthIndex = static_cast<unsigned>(month - 1);
  const unsigned half = static_cast<unsigned>(day / 21);  // truncates toward zero: -20..0 is the first half
  if (monthIndex > 11 || half > 1) return {};
  return QString::fromUtf16(kStarSigns[monthIndex * 2 + half]);
}

// The table starts at 1900: 2026 gives 126 % 12 = 6, 马.
QString ZodiacAnimalName(int year) {
  const int cycle = (year - 1900) % 12;  // negative for years before 1900
  if (cycle < 0) return {};
  return QString::fromUtf16(kAnimals[cycle]);
}

bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int DaysInMonth(int month, int year) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

}  // namespace homedeck
