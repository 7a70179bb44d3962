#include <gtest/gtest.h>

#include <QDateTime>

#include "info/profile_rules.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

TEST(ProfileRules, NamesTheUserMaySave) {
  const struct {
    QString name;
    info::NameCheck expected;
  } cases[] = {
      {u""_s, info::NameCheck::TooShort},
      {u"李"_s, info::NameCheck::TooShort},
      {u"A"_s, info::NameCheck::TooShort},
      {u"李明"_s, info::NameCheck::Ok},
      {u"Zoe"_s, info::NameCheck::Ok},
      {u"李Ming"_s, info::NameCheck::Ok},
      {u"一二三四五六七八九十一二三四五六"_s, info::NameCheck::Ok},
      {u"Li2"_s, info::NameCheck::BadCharacters},
      {u"Li Ming"_s, info::NameCheck::BadCharacters},
      {u"李_明"_s, info::NameCheck::BadCharacters},
      {u"李\u00e9"_s, info::NameCheck::Ok},         // beyond ASCII, not full-width: passes
      {u"Ｌｉ"_s, info::NameCheck::BadCharacters},  // full-width letters
      {u"李～"_s, info::NameCheck::BadCharacters},  // U+FF5E, the last full-width form
      {u"李｟"_s, info::NameCheck::Ok},             // U+FF5F lies past the refused range
  };
  for (const auto& c : cases) EXPECT_EQ(info::CheckName(c.name), c.expected) << c.name.toStdString();
}

TEST(ProfileRules, NameLabelGrowsByCharacterUpToFive) {
  const std::pair<QString, int> cases[] = {{u""_s, 13},           {u"王"_s, 13},           {u"王小"_s, 26},
                                           {u"王小明同学"_s, 65}, {u"王小明同学们"_s, 78}, {u"abcdefghijk"_s, 78}};
  for (const auto& [name, width] : cases) EXPECT_EQ(info::NameLabelWidth(name), width) << name.toStdString();
}

TEST(ProfileRules, BirthSecondsBecomeLocalDatesBefore1970Too) {
  // Noon local time keeps the date whatever the zone.
  for (const QDate date : {QDate(1965, 3, 4), QDate(1900, 1, 1), QDate(1970, 1, 1), QDate(2000, 2, 29)}) {
    const INT64 seconds = QDateTime(date, QTime(12, 0)).toSecsSinceEpoch();
    EXPECT_EQ(info::DateFromSeconds(seconds), date) << date.toString(Qt::ISODate).toStdString();
  }
  // The first second of a local day and the last one of the day before.
  const INT64 midnight = QDateTime(QDate(1969, 7, 20), QTime(0, 0)).toSecsSinceEpoch();
  EXPECT_EQ(info::DateFromSeconds(midnight), QDate(1969, 7, 20));
  EXPECT_EQ(info::DateFromSeconds(midnight - 1), QDate(1969, 7, 19));
}

TEST(ProfileRules, BitSetsReadAsTheirKeysTextsInBitOrder) {
  const auto text = [](const QString& key) { return u"<"_s + key + u">"_s; };
  EXPECT_EQ(info::BitTexts(0b101, 3, u"K_"_s, text), u"<K_0> <K_2> "_s);
  // Bits at or past the count are not shown.
  EXPECT_EQ(info::BitTexts(0b1000 | 0x80000000u, 3, u"K_"_s, text), QString());
  EXPECT_EQ(info::BitTexts(0x80000000u, 32, u"K_"_s, text), u"<K_31> "_s);
  EXPECT_EQ(info::NumberedKey(u"CONTACT_InvestLevel_"_s, -1), u"CONTACT_InvestLevel_-1"_s);
  EXPECT_EQ(info::StockYearsText(0), QString());
  EXPECT_EQ(info::StockYearsText(4000000000u), u"0年"_s);
}

}  // namespace
