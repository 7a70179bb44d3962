/*
 * Checks the functions that compose the cards' texts from plain values, without creating a window.
 * Those that need wording or a clock take a callable, and the tests pass keyText or a
 * year-counting lambda. The expected strings fix punctuation and spacing exactly, including
 * trailing spaces.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "calendar/birthday_util.h"
#include "cards/card_texts.h"

using namespace Qt::StringLiterals;
using namespace homedeck::cards;

namespace {

// The experience prefix is 25 characters long, so mid(25) leaves the flag's number and the key
// ending in 10 becomes "E10". An unknown key gives an empty string.
QString keyText(const QString& key) {
  if (key == u"GotoMySNS"_s) return u"我的空间"_s;
  if (key == u"GotoMyBlog"_s) return u"我的微博"_s;
  if (key == u"GotoFriendSNS"_s) return u"%s的空间"_s;
  if (key == u"GotoFriendBlog"_s) return u"%s的微博"_s;
  if (key.startsWith(u"CONTACT_InvestExperience_"_s)) return u"E"_s + key.mid(25);
  return {};
}

// 4000000000 doesn't fit a signed 32-bit integer, so a signed conversion on the way to the text
// would print a negative number and fail the last row.
TEST(CardTextsTest, NameFallsBackToTheUinAndTakesTheRemarkInParentheses) {
  struct Case {
    QString name;
    DWORD uin;
    QString remark;
    QString expected;
  } cases[] = {
      {u"张三"_s, 20001, {}, u"张三"_s},
      {u"张三"_s, 20001, u"老张"_s, u"张三(老张)"_s},
      {{}, 20001, {}, u"20001"_s},
      {{}, 20001, u"老张"_s, u"20001(老张)"_s},
      {{}, 4000000000u, {}, u"4000000000"_s},  // Uins are unsigned
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContactNameText(c.name, c.uin, c.remark), c.expected) << c.expected.toStdString();
}

// Expectations are built from the current year so that they don't go stale. Year 0 means no number
// at all, a future year counts as 0, and 1800 is counted from 1910.
TEST(CardTextsTest, StockAgeCountsYearsOnTheServerClock) {
  const auto since = [](int year) { return int(homedeck::AgeFromBirthYear(year)); };
  const int now = QDate::currentDate().year();
  EXPECT_EQ(StockAgeText(0, since), u"股龄："_s);
  EXPECT_EQ(StockAgeText(DWORD(now + 3), since), u"股龄：0年"_s);
  EXPECT_EQ(StockAgeText(DWORD(now - 7), since), u"股龄：7年"_s);
  EXPECT_EQ(StockAgeText(1800, since), u"股龄："_s + QString::number(now - 1910) + u"年"_s);
}

// Bits 0, 2 and 10 give "E0 E2 E10 " in ascending order, each entry followed by a space, the last
// one too.
TEST(CardTextsTest, ExperienceListsFlagsZeroToTenInOrderAndSplitsAfterThirteenCharacters) {
  EXPECT_EQ(ExperienceText(0, keyText), u"投资经历："_s);
  // Bit 11 and above are ignored.
  EXPECT_EQ(ExperienceText((1u << 10) | (1u << 2) | (1u << 0) | (1u << 11) | (1u << 31), keyText),
            u"投资经历：E0 E2 E10 "_s);

  EXPECT_EQ(SplitExperience(u"投资经历："_s), std::make_pair(u"投资经历："_s, QString()));
  // The label takes 5 characters and "E0 E10 Y" 8, so the X is the fourteenth and the first to go
  // to the second line. Exactly 13 characters leave that line empty.
  const QString fourteen = u"投资经历：E0 E10 Y"_s + u"X"_s;  // 14 characters
  ASSERT_EQ(fourteen.size(), 14);
  EXPECT_EQ(SplitExperience(fourteen).first, fourteen.left(13));
  EXPECT_EQ(SplitExperience(fourteen).second, u"X"_s);
  EXPECT_EQ(SplitExperience(fourteen.left(13)).second, QString());
}

// The own account gets its texts whatever the gender. For others, 1 and 2 choose the pronoun put
// in place of %s, and any other value leaves both links empty.
TEST(CardTextsTest, LinkTextsFollowTheAccountAndTheGender) {
  struct Case {
    bool self;
    BYTE gender;
    QString community;
    QString miniBlog;
  } cases[] = {
      {true, 0, u"我的空间"_s, u"我的微博"_s},
      {false, 1, u"他的空间"_s, u"他的微博"_s},
      {false, 2, u"她的空间"_s, u"她的微博"_s},
      {false, 0, {}, {}},
      {false, 3, {}, {}},
  };
  for (const Case& c : cases) {
    const auto [community, miniBlog] = LinkTexts(c.self, c.gender, keyText);
    EXPECT_EQ(community, c.community) << int(c.gender);
    EXPECT_EQ(miniBlog, c.miniBlog) << int(c.gender);
  }
}

TEST(CardTextsTest, GroupNameIsFollowedByItsUnsignedNumberWithoutASpace) {
  EXPECT_EQ(GroupNameText(u"股友会"_s, 123456), u"股友会(123456)"_s);
  EXPECT_EQ(GroupNameText(u"股友会"_s, 3000000000u), u"股友会(3000000000)"_s);
}

}  // namespace
