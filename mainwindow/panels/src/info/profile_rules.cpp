/*
 * Turns raw profile values into display text and sizes, and checks a typed name before it is
 * saved. The functions keep no state and touch no window. Resource texts come in through a
 * callback, so key numbering stays here while the lookup stays with the caller.
 */
#include "info/profile_rules.h"

#include <QDateTime>

#include "calendar/birthday_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::info {

int NameLabelWidth(const QString& name) {
  constexpr int kPerCharacter = 13;
  if (name.isEmpty()) return kPerCharacter;
  if (name.size() <= 5) return kPerCharacter * int(name.size());
  return 78;
}

QString GenderText(DWORD gender) {
  switch (gender) {
    case 1:
      return u"男"_s;
    case 2:
      return u"女"_s;
    default:
      return u"未知"_s;
  }
}

QString BloodText(DWORD blood) {
  switch (blood) {
    case 1:
      return u"A型"_s;
    case 2:
      return u"B型"_s;
    case 3:
      return u"O型"_s;
    case 4:
      return u"AB型"_s;
    default:
      return {};
  }
}

// With bits 5 and count 4 this joins the texts numbered 0 and 2, each followed by a blank. The cap
// of 32 keeps the shift within the width of a DWORD.
QString BitTexts(DWORD bits, int count, const QString& keyPrefix, const std::function<QString(const QString&)>& text) {
  QString joined;
  for (int bit = 0; bit < count && bit < 32; ++bit)
    if (bits & (DWORD(1) << bit)) joined += text(NumberedKey(keyPrefix, bit)) + u' ';
  return joined;
}

QString NumberedKey(const QString& prefix, int number) { return prefix + QString::number(number); }

QString StockYearsText(DWORD firstYear) {
  if (firstYear == 0) return {};
  // A year beyond the int range is a future year: no years yet.
  const int year = firstYear > 100000 ? 100000 : int(firstYear);
  return QString::number(AgeFromBirthYear(year)) + u"年"_s;
}

QDate DateFromSeconds(INT64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date(); }

// Length is counted in UTF-16 units, and it is tested first: "1" is TooShort, "A1" is
// BadCharacters.
NameCheck CheckName(const QString& name) {
  if (name.size() < 2) return NameCheck::TooShort;
  for (const QChar c : name) {
    const char16_t code = c.unicode();
    const bool asciiLetter = (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
    if (code < 0x80 && !asciiLetter) return NameCheck::BadCharacters;
    if (code >= 0xFF00 && code <= 0xFF5E) return NameCheck::BadCharacters;
  }
  return NameCheck::Ok;
}

}  // namespace homedeck::info
